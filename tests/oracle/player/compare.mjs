// Plays every case of a folder in Ruffle (headless Chromium, offline) and compares its
// trace output with the one our player gave. A case is NAME.swf, NAME.steps (one input
// step a line) and NAME.expected (one trace a line).
//
//   node compare.mjs CASE_FOLDER
//
// Steps: "wait N" (frame periods), "down X Y", "move X Y", "up X Y", "click X Y",
// "keydown K", "keyup K" (K a key name as Playwright spells it). Stage pixels, 550 x 400.

import { readFileSync, readdirSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join, extname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const cases = process.argv[2];
const ruffle = join(here, "node_modules", "@ruffle-rs", "ruffle");
const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".swf": "application/x-shockwave-flash", ".html": "text/html" };

const page_html = `<!doctype html><html><body style="margin:0">
<div id="c" style="width:550px;height:400px"></div>
<script>window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  letterbox: "off", contextMenu: "off", allowNetworking: "none", openUrlMode: "deny",
  polyfills: false, publicPath: "/ruffle/" };</script>
<script src="/ruffle/ruffle.js"></script></body></html>`;

const server = createServer((req, res) => {
  const url = decodeURIComponent(req.url.split("?")[0]);
  let file = null;
  if (url === "/") { res.writeHead(200, { "content-type": "text/html" }); res.end(page_html); return; }
  if (url.startsWith("/ruffle/")) file = join(ruffle, url.slice(8));
  else if (url.startsWith("/cases/")) file = join(cases, url.slice(7));
  try {
    const body = readFileSync(file);
    res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream" });
    res.end(body);
  } catch { res.writeHead(404); res.end(); }
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
let failures = 0;
const names = readdirSync(cases).filter((f) => f.endsWith(".swf")).map((f) => f.slice(0, -4)).sort();
for (const name of names) {
  const page = await browser.newPage({ viewport: { width: 550, height: 400 } });
  await page.route("**/*", (route) => route.request().url().startsWith(base) ? route.continue() : route.abort());
  await page.goto(base + "/");
  await page.evaluate(async (swf) => {
    window.traces = [];
    const player = window.RufflePlayer.newest().createPlayer();
    player.style.width = "550px"; player.style.height = "400px";
    document.getElementById("c").appendChild(player);
    await player.ruffle().load({ url: swf });
    player.ruffle().traceObserver = (t) => window.traces.push(t);
    window.player = player;
  }, `/cases/${name}.swf`);
  const steps = readFileSync(join(cases, name + ".steps"), "utf8").split("\n").filter(Boolean);
  for (const step of steps) {
    const [what, a, b] = step.split(" ");
    if (what === "wait") await page.waitForTimeout(Number(a) * 1000 / 12 + 40);
    else if (what === "move") await page.mouse.move(Number(a), Number(b));
    else if (what === "down") { await page.mouse.move(Number(a), Number(b)); await page.mouse.down(); }
    else if (what === "up") { await page.mouse.move(Number(a), Number(b)); await page.mouse.up(); }
    else if (what === "click") { await page.mouse.click(Number(a), Number(b)); }
    else if (what === "keydown") await page.keyboard.down(a);
    else if (what === "keyup") await page.keyboard.up(a);
    await page.waitForTimeout(60);
  }
  await page.waitForTimeout(200);
  const got = await page.evaluate(() => window.traces);
  const want = readFileSync(join(cases, name + ".expected"), "utf8").split("\n").filter(Boolean);
  const same = JSON.stringify(got) === JSON.stringify(want);
  console.log(`${same ? "same" : "DIFFERENT"}: ${name}`);
  if (!same) { failures++; console.log("  ours:   " + JSON.stringify(want)); console.log("  ruffle: " + JSON.stringify(got)); }
  await page.close();
}
await browser.close();
server.close();
process.exit(failures ? 1 : 0);
