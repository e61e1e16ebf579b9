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
// every one of 600 MB or more, and took 500 MB): the page says so, and how
// to get the bytes another way.
export const largedownload = 2 ** 29;

// What to tell the user of a download of `bytes` bytes of output, or null.
export function largeoutput(bytes) {
  if (bytes <= largedownload) return null;
  return (
    `Save output is ${sizetext(bytes)}: if the browser refuses a download this large, ` +
    'Save answers and run polyadd < polyadd-answers.txt > polyadd-output.txt, which writes the same bytes.'
  );
}

// Where the browser can write a file as it goes (Chromium's
// showSaveFilePicker), asks where to save `name` and has `writeall(write)`
// hand it the file's bytes piece by piece (`write(blob)`), so no more than a
// piece is ever held: a browser may refuse a download of gigabytes. A file
// not written to its end is given up, and its bytes with it. Returns the
// file's name and size, 'stopped' when writeall gave up (returned false), or
// null when the user chose no file. Where the browser cannot, undefined.
export async function savepiecebypiece(name, writeall) {
  if (typeof window.showSaveFilePicker !== 'function') return undefined;
  let handle;
  try {
    handle = await window.showSaveFilePicker({ suggestedName: name, types: [{ description: 'Text', accept: { 'text/plain': ['.txt'] } }] });
  } catch (error) {
    if (error.name === 'AbortError') return null;
    throw error;
  }
  const file = await handle.createWritable();
  let size = 0;
  try {
    const written = await writeall(async (piece) => {
      size += piece.size;
      await file.write(piece);
    });
    if (!written) {
      await file.abort();
      return 'stopped';
    }
    await file.close();
  } catch (error) {
    await file.abort().catch(() => {});
    throw error;
  }
  return { name: handle.name, size };
}

// A size in bytes as people read it.
export function sizetext(bytes) {
  if (bytes < 1e6) return `${Math.ceil(bytes / 1e3).toLocaleString('en')} KB`;
  if (bytes < 1e9) return `${(bytes / 1e6).toLocaleString('en', { maximumFractionDigits: 1 })} MB`;
  return `${(bytes / 1e9).toLocaleString('en', { maximumFractionDigits: 1 })} GB`;
}
