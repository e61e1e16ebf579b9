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

export function svgpicture(svg) {
  const copy = svg.cloneNode(true);
  copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  copy.removeAttribute('id');
  const style = document.createElementNS('http://www.w3.org/2000/svg', 'style');
  style.textContent = drawingrules(svg);
  copy.insertBefore(style, copy.firstChild);
  return new XMLSerializer().serializeToString(copy);
}

// Painted at twice the size, for a sharp picture on a slide.
export function pngpicture(svg) {
  const text = svgpicture(svg);
  const width = Number(svg.getAttribute('width')) * 2;
  const height = Number(svg.getAttribute('height')) * 2;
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
