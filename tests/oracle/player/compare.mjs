// Plays every case of a folder in Ruffle (headless Chromium, offline) and compares its
// trace output with the one our player gave. A case is NAME.swf, NAME.steps (one input
// step a line) and NAME.expected (one trace a line).
//
//   node compare.mjs CASE_FOLDER
//
// Steps: "ready" (until the movie has traced "ready"), "wait N" (frame periods), "down X Y",
// "move X Y", "up X Y", "click X Y", "keydown K", "keyup K" (K a key name as Playwright
// spells it). Stage pixels, 550 x 400. A wait that runs out goes on: the traces compared
// then show what the player did.

import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { openRuffle } from "./ruffle_page.mjs";

const cases = process.argv[2];
const ruffle = await openRuffle((url) => (url.startsWith("/cases/") ? join(cases, url.slice(7)) : null));
let failures = 0;
const names = readdirSync(cases).filter((f) => f.endsWith(".swf")).map((f) => f.slice(0, -4)).sort();
for (const name of names) {
  const page = await ruffle.newPage();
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
    const ready = () => window.traces.includes("ready");
    if (what === "ready") await page.waitForFunction(ready, null, { timeout: 30000 }).catch(() => {});
    else if (what === "wait") await page.waitForTimeout(Number(a) * 1000 / 12 + 40);
    else if (what === "move") await page.mouse.move(Number(a), Number(b));
    else if (what === "down") { await page.mouse.move(Number(a), Number(b)); await page.mouse.down(); }
    else if (what === "up") { await page.mouse.move(Number(a), Number(b)); await page.mouse.up(); }
    else if (what === "click") { await page.mouse.click(Number(a), Number(b)); }
    else if (what === "keydown") await page.keyboard.down(a);
    else if (what === "keyup") await page.keyboard.up(a);
    await page.waitForTimeout(60);
  }
  const want = readFileSync(join(cases, name + ".expected"), "utf8").split("\n").filter(Boolean);
  // A busy machine delays the player's frames: give it time to catch up to as many traces
  // as ours gave, then a little more for any it would give beyond them.
  await page.waitForFunction((n) => window.traces.length >= n, want.length, { timeout: 10000 }).catch(() => {});
  await page.waitForTimeout(200);
  const got = await page.evaluate(() => window.traces);
  const same = JSON.stringify(got) === JSON.stringify(want);
  console.log(`${same ? "same" : "DIFFERENT"}: ${name}`);
  if (!same) { failures++; console.log("  ours:   " + JSON.stringify(want)); console.log("  ruffle: " + JSON.stringify(got)); }
  await page.close();
}
await ruffle.close();
process.exit(failures ? 1 : 0);
