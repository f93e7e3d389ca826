// Checks what the independent parsers report against what our writer meant to write.
// Every field in a *.expect.json file must appear with the same value in the parser's
// output (the parser may report more). Exits non-zero on the first file that differs.
//   node compare.mjs DIR
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { parseSwf } from "swf-parser";
import { Avm1Parser } from "avm1-parser";

function plain(value) {
  return JSON.parse(JSON.stringify(value, (k, v) => {
    if (v instanceof Uint8Array) return { bytes: Buffer.from(v).toString("hex") };
    if (typeof v === "bigint") return Number(v);
    return v;
  }));
}

// Branch offsets are renamed in the expectations so that they do not clash with the
// record offsets.
function avm1Records(bytes) {
  const parser = new Avm1Parser(bytes);
  const out = [];
  while (parser.getBytePos() < bytes.length) {
    const offset = parser.getBytePos();
    const action = plain(parser.readNext());
    if (action.offset !== undefined && (action.action === 0x99 || action.action === 0x9d)) {
      action.offset_ = action.offset;
      delete action.offset;
    }
    out.push({ offset, ...action });
    if (parser.getBytePos() <= offset) break;
  }
  return out;
}

function differences(expected, actual, path, out) {
  if (expected !== null && typeof expected === "object") {
    if (actual === null || typeof actual !== "object") {
      out.push(`${path}: expected ${JSON.stringify(expected)}, parser gave ${JSON.stringify(actual)}`);
      return;
    }
    if (Array.isArray(expected) && (!Array.isArray(actual) || actual.length !== expected.length)) {
      out.push(`${path}: expected ${expected.length} items, parser gave ${JSON.stringify(actual)?.slice(0, 300)}`);
      return;
    }
    for (const key of Object.keys(expected)) differences(expected[key], actual[key], `${path}.${key}`, out);
    return;
  }
  const same = typeof expected === "number" && typeof actual === "number"
    ? Math.fround(expected) === Math.fround(actual) || expected === actual
    : expected === actual;
  if (!same) out.push(`${path}: expected ${JSON.stringify(expected)}, parser gave ${JSON.stringify(actual)}`);
}

const dir = process.argv[2];
let failed = false;
let checked = 0;
for (const name of readdirSync(dir).filter((n) => n.endsWith(".expect.json")).sort()) {
  const file = join(dir, name.replace(/\.expect\.json$/, ""));
  const expected = JSON.parse(readFileSync(join(dir, name), "utf8"));
  const bytes = new Uint8Array(readFileSync(file));
  let actual;
  try {
    actual = file.endsWith(".swf") ? plain(parseSwf(bytes)) : avm1Records(bytes);
  } catch (e) {
    console.error(`${file}: the parser failed: ${e}`);
    failed = true;
    continue;
  }
  const out = [];
  differences(expected, actual, "", out);
  if (out.length > 0) {
    failed = true;
    console.error(`${file}: ${out.length} differences`);
    for (const line of out.slice(0, 20)) console.error(`  ${line}`);
  } else {
    console.log(`${file}: agrees (${JSON.stringify(expected).length} bytes of expectations)`);
  }
  ++checked;
}
if (checked === 0) {
  console.error("no files were checked");
  process.exit(1);
}
process.exit(failed ? 1 : 0);
