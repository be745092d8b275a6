// The site's JavaScript minified with terser (Debian's node-terser), compressed and its
// names mangled, and its page without comments:
//   node minify.js FILE                 the program's glue, in place: every name but those
//                                       the page shares with it
//   node minify.js --page OUT FILE...   the page's own scripts joined in their order into
//                                       OUT: their top-level names are how the files and the
//                                       glue reach each other, and stay
//   node minify.js --html OUT FILE      the page's HTML without its comments (it has no
//                                       inline script or style where one could hide)
'use strict';
const fs = require('fs');
const path = require('path');
const {minify} = require('terser');

function fail(e) {
  console.error(e.message || e);
  process.exit(1);
}

// Written whole or not at all: a build cut short leaves no half file to serve.
function write(out, text) {
  const temp = out + '.part';
  fs.writeFileSync(temp, text);
  fs.renameSync(temp, out);
}

function glue(file) {
  // page.js defines both before the glue runs; the glue reads them as globals.
  const shared = ['Module', 'VanteloPage'];
  return minify(fs.readFileSync(file, 'utf8'), {
    toplevel: true,
    compress: {passes: 2},
    mangle: {reserved: shared},
  }).then((out) => {
    for (const name of shared)
      if (!new RegExp('\\b' + name + '\\b').test(out.code)) throw new Error(`minify.js: ${name} is gone from ${file}`);
    write(file, out.code);
  });
}

function page(out, files) {
  const sources = {};
  for (const file of files) {
    const text = fs.readFileSync(file, 'utf8');
    // Joined, the first file's directive holds for all: each must have its own.
    if (!/^(\s*\/\/[^\n]*\n)*\s*'use strict';/.test(text)) throw new Error(`minify.js: ${file} is not strict`);
    sources[path.basename(file)] = text;
  }
  return minify(sources, {compress: {passes: 2}, mangle: true}).then((result) => write(out, result.code + '\n'));
}

function html(out, file) {
  const text = fs.readFileSync(file, 'utf8').replace(/[ \t]*<!--[\s\S]*?-->[ \t]*\n?/g, '');
  if (/<!--|-->/.test(text)) throw new Error(`minify.js: a comment of ${file} is left open`);
  write(out, text);
  return Promise.resolve();
}

const args = process.argv.slice(2);
if (args[0] === '--page' && args.length >= 3) page(args[1], args.slice(2)).catch(fail);
else if (args[0] === '--html' && args.length === 3) html(args[1], args[2]).catch(fail);
else if (args.length === 1) glue(args[0]).catch(fail);
else fail('usage: node minify.js FILE | --page OUT FILE... | --html OUT FILE');
