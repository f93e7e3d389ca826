// Plays the stage movie in Ruffle (headless Chromium, offline) and takes two screenshots
// of its 550 x 400 stage: frame 4 as it starts (ruffle.png), then with S held (ruffle_s.png).
//
//   node stage.mjs FOLDER      (FOLDER holds vlmr.swf)

import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join, extname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const folder = process.argv[2];
const ruffle = join(here, "node_modules", "@ruffle-rs", "ruffle");
const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".swf": "application/x-shockwave-flash" };

const page_html = `<!doctype html><html><body style="margin:0">
<div id="c" style="width:550px;height:400px"></div>
<script>window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  letterbox: "off", contextMenu: "off", allowNetworking: "none", openUrlMode: "deny",
  polyfills: false, publicPath: "/ruffle/" };</script>
<script src="/ruffle/ruffle.js"></script></body></html>`;

const server = createServer((req, res) => {
  const url = decodeURIComponent(req.url.split("?")[0]);
  if (url === "/") { res.writeHead(200, { "content-type": "text/html" }); res.end(page_html); return; }
  const file = url.startsWith("/ruffle/") ? join(ruffle, url.slice(8)) : url === "/vlmr.swf" ? join(folder, "vlmr.swf") : null;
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
const page = await browser.newPage({ viewport: { width: 550, height: 400 }, deviceScaleFactor: 1 });
await page.route("**/*", (route) => route.request().url().startsWith(base) ? route.continue() : route.abort());
await page.goto(base + "/");
await page.evaluate(async () => {
  const player = window.RufflePlayer.newest().createPlayer();
  player.style.width = "550px"; player.style.height = "400px";
  document.getElementById("c").appendChild(player);
  await player.ruffle().load({ url: "/vlmr.swf" });
  // The player's notice about software rendering (shown on the first click) would cover
  // the stage in the screenshot.
  const quiet = document.createElement("style");
  quiet.textContent = "#hardware-acceleration-modal { display: none !important; }";
  player.shadowRoot.appendChild(quiet);
});
const clip = { x: 0, y: 0, width: 550, height: 400 };
// The stage reaches frame 4 two frame periods after opening; a second is ample.
await page.waitForTimeout(1000);
await page.screenshot({ path: join(folder, "ruffle.png"), clip });
// Keyboard focus comes with a click; high on the wall, where no key is.
await page.mouse.click(275, 20);
await page.waitForTimeout(200);
await page.keyboard.down("s");
await page.waitForTimeout(300);
await page.screenshot({ path: join(folder, "ruffle_s.png"), clip });
await page.keyboard.up("s");
await browser.close();
server.close();
