// "Save picture": a drawing on the page as a file of its own, an SVG with
// its styles inside it (the page's rules for the drawing, with the colours
// of the scheme shown), or a PNG painted from that SVG.

// The page's rules for drawings, rewritten for a lone SVG: its selectors
// name the svg element, and its colours are the ones in use now.
function drawingrules(svg) {
  const computed = getComputedStyle(svg);
  const rules = [];
  for (const sheet of document.styleSheets) {
    let list;
    try {
      list = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of list) {
      if (!(rule instanceof CSSStyleRule) || !/#(how-)?lists\b/.test(rule.selectorText)) continue;
      const selector = rule.selectorText
        .replace(/:is\(#lists, #how-lists\)/g, 'svg')
        .replace(/#how-lists|#lists/g, 'svg');
      const body = rule.style.cssText.replace(/var\((--[a-z-]+)\)/g, (_, name) => computed.getPropertyValue(name).trim());
      rules.push(`${selector} { ${body} }`);
    }
  }
  const paper = computed.getPropertyValue('--paper').trim();
  rules.push(`svg { background: ${paper}; }`);
  return rules.join('\n');
}

const svgns = 'http://www.w3.org/2000/svg';
const captionline = 18;

// `text` cut into lines of at most `chars` characters, at spaces where it can.
function wrap(text, chars) {
  const lines = [];
  let rest = text;
  while (rest.length > chars) {
    const space = rest.lastIndexOf(' ', chars);
    const cut = space > chars / 2 ? space : chars;
    lines.push(rest.slice(0, cut));
    rest = rest.slice(cut).replace(/^ /, '');
  }
  lines.push(rest);
  return lines;
}

// A copy of `svg` to save, with its styles inside it and the lines of
// `caption` (what the drawing is of) written above the drawing.
function picture(svg, caption) {
  const copy = svg.cloneNode(true);
  copy.setAttribute('xmlns', svgns);
  copy.removeAttribute('id');
  let width = Number(svg.getAttribute('width'));
  let height = Number(svg.getAttribute('height'));
  if (caption.length) {
    const lines = caption.flatMap((text) => wrap(text, Math.max(60, Math.floor(width / 8.4) - 2)));
    const top = lines.length * captionline + 12;
    const drawing = document.createElementNS(svgns, 'g');
    drawing.setAttribute('transform', `translate(0 ${top})`);
    for (const child of [...copy.childNodes]) {
      if (!['title', 'desc', 'defs'].includes(child.nodeName)) drawing.append(child);
    }
    const words = document.createElementNS(svgns, 'g');
    words.setAttribute('class', 'picturecaption');
    lines.forEach((line, index) => {
      const text = document.createElementNS(svgns, 'text');
      text.setAttribute('x', 8);
      text.setAttribute('y', (index + 1) * captionline);
      text.textContent = line;
      words.append(text);
    });
    copy.append(words, drawing);
    width = Math.max(width, ...lines.map((line) => Math.ceil(line.length * 8.4) + 16));
    height += top;
    copy.setAttribute('width', width);
    copy.setAttribute('height', height);
    copy.setAttribute('viewBox', `0 0 ${width} ${height}`);
  }
  const style = document.createElementNS(svgns, 'style');
  style.textContent = `${drawingrules(svg)}\nsvg .picturecaption text { text-anchor: start; }`;
  copy.insertBefore(style, copy.firstChild);
  return { text: new XMLSerializer().serializeToString(copy), width, height };
}

export function svgpicture(svg, caption = []) {
  return picture(svg, caption).text;
}

// Painted at twice the size, for a sharp picture on a slide.
export function pngpicture(svg, caption = []) {
  const drawn = picture(svg, caption);
  const text = drawn.text;
  const width = drawn.width * 2;
  const height = drawn.height * 2;
  const url = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml' }));
  return new Promise((resolve, reject) => {
    const image = new Image(width, height);
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      canvas.getContext('2d').drawImage(image, 0, 0, width, height);
      URL.revokeObjectURL(url);
      canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('no PNG was made'))), 'image/png');
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error('the picture could not be painted'));
    };
    image.src = url;
  });
}
