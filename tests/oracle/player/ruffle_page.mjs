// One offline page that hosts Ruffle's web build in headless Chromium: a server on
// 127.0.0.1 for the player's files and the movies, and a browser whose pages reach nothing
// else. Shared by the comparison scripts.

import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join, extname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const ruffle = join(here, "node_modules", "@ruffle-rs", "ruffle");
const types = { ".js": "text/javascript", ".wasm": "application/wasm", ".swf": "application/x-shockwave-flash", ".html": "text/html" };

const page_html = `<!doctype html><html><body style="margin:0">
<div id="c" style="width:550px;height:400px"></div>
<script>window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  letterbox: "off", contextMenu: "off", allowNetworking: "none", openUrlMode: "deny",
  polyfills: false, publicPath: "/ruffle/" };</script>
<script src="/ruffle/ruffle.js"></script></body></html>`;

// `movieFile(urlPath)` names the file to serve for a path outside /ruffle/, or null.
// Returns { newPage(), close() }: each page is 550 x 400 and already at the hosting page.
export async function openRuffle(movieFile) {
  const server = createServer((req, res) => {
    const url = decodeURIComponent(req.url.split("?")[0]);
    if (url === "/") { res.writeHead(200, { "content-type": "text/html" }); res.end(page_html); return; }
    const file = url.startsWith("/ruffle/") ? join(ruffle, url.slice(8)) : movieFile(url);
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
  return {
    async newPage() {
      const page = await browser.newPage({ viewport: { width: 550, height: 400 }, deviceScaleFactor: 1 });
      await page.route("**/*", (route) => route.request().url().startsWith(base) ? route.continue() : route.abort());
      await page.goto(base + "/");
      return page;
    },
    async close() {
      await browser.close();
      server.close();
    },
  };
}
