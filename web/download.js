// Gives `blob` to the user as a file called `name`.
export function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = name;
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// Past this many bytes a browser may refuse a download (Chromium cancelled
// one of 1.8 GB): the page says so, and how to get the bytes another way.
export const largedownload = 1 << 30;

// What to tell the user of a download of `bytes` bytes of output, or null.
export function largeoutput(bytes) {
  if (bytes <= largedownload) return null;
  const size = (bytes / 1e9).toLocaleString('en', { maximumFractionDigits: 1 });
  return (
    `Save output is ${size} GB: if the browser refuses a download this large, ` +
    'Save answers and run polyadd < polyadd-answers.txt > polyadd-output.txt, which writes the same bytes.'
  );
}
