// The site's own program, loaded under node as the page loads it: for the
// tests that run the real WebAssembly rather than a fake. Needs the site
// built (cmake --build --preset web); POLYADD_SITE names it.
import { existsSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import vm from 'node:vm';

export const site = resolve(process.env.POLYADD_SITE ?? 'build-web/site');
export const built = existsSync(`${site}/polyadd.wasm`) && existsSync(`${site}/polyadd.js`);
// Why the tests that need it are skipped: required, they fail instead.
export const unbuilt = `the site is not built at ${site} (cmake --build --preset web)`;
if (!built && process.env.POLYADD_WEB_TESTS === 'required') throw new Error(unbuilt);

// The compiled program and the site's module `name` (its source files are
// fetched from the site).
export async function loadsite(name) {
  vm.runInThisContext(readFileSync(`${site}/polyadd.js`, 'utf8'), { filename: 'polyadd.js' });
  globalThis.fetch = async (url) => ({ ok: true, text: async () => readFileSync(`${site}/${url}`, 'utf8') });
  const compiled = await WebAssembly.compile(readFileSync(`${site}/polyadd.wasm`));
  return { compiled, module: await import(`${site}/${name}`) };
}
