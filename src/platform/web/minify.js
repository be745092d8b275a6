// Minifies the program's JavaScript glue in place (terser, Debian's node-terser): compressed,
// and every name mangled but those the page shares with it.
//   node minify.js FILE
'use strict';
const fs = require('fs');
const {minify} = require('terser');

const file = process.argv[2];
// page.js defines both before vantelo.js runs; the glue reads them as globals.
const shared = ['Module', 'VanteloPage'];
minify(fs.readFileSync(file, 'utf8'), {
  toplevel: true,
  compress: {passes: 2},
  mangle: {reserved: shared},
}).then((out) => {
  for (const name of shared)
    if (!new RegExp('\\b' + name + '\\b').test(out.code)) throw new Error(`minify.js: ${name} is gone from ${file}`);
  fs.writeFileSync(file, out.code);
}).catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
