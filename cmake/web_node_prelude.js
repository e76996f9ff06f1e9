// Run first in every test program of the web build under node: node's fetch cannot read the
// .wasm beside the script, so its bytes are handed to the module directly.
if (typeof process === 'object' && typeof require === 'function' && !Module['wasmBinary']) {
  Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
}
