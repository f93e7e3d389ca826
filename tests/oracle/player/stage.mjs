// Plays the stage movie in Ruffle (headless Chromium, offline) and takes two screenshots
// of its 550 x 400 stage: frame 4 as it starts (ruffle.png), then with S held (ruffle_s.png);
// and one of the credit movie (ruffle_credit.png).
//
//   node stage.mjs FOLDER      (FOLDER holds vlmr.swf and credit.swf)

import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { openRuffle } from "./ruffle_page.mjs";

const folder = process.argv[2];
const movies = ["/vlmr.swf", "/credit.swf"];
const ruffle = await openRuffle((url) => (movies.includes(url) ? join(folder, url.slice(1)) : null));
async function play(url) {
  const page = await ruffle.newPage();
  await page.evaluate(async (movie) => {
    const player = window.RufflePlayer.newest().createPlayer();
    player.style.width = "550px"; player.style.height = "400px";
    document.getElementById("c").appendChild(player);
    await player.ruffle().load({ url: movie });
    // The player's notice about software rendering (shown on the first click) would cover
    // the stage in the screenshot.
    const quiet = document.createElement("style");
    quiet.textContent = "#hardware-acceleration-modal { display: none !important; }";
    player.shadowRoot.appendChild(quiet);
  }, url);
  return page;
}
const clip = { x: 0, y: 0, width: 550, height: 400 };
// Screenshots `page` once its picture has stopped changing: on a busy machine the player
// reaches a frame later than its frame rate says. Gives up waiting after about ten seconds.
async function shoot(page, file, at_least_ms) {
  await page.waitForTimeout(at_least_ms);
  let last = await page.screenshot({ clip });
  for (let tries = 0; tries < 40; tries++) {
    await page.waitForTimeout(250);
    const now = await page.screenshot({ clip });
    if (now.equals(last)) break;
    last = now;
  }
  writeFileSync(join(folder, file), last);
}
const credit = await play("/credit.swf");
await shoot(credit, "ruffle_credit.png", 500);
const page = await play("/vlmr.swf");
// The stage reaches frame 4 two frame periods after opening.
await shoot(page, "ruffle.png", 1000);
// Keyboard focus comes with a click; high on the wall, where no key is.
await page.mouse.click(275, 20);
await page.waitForTimeout(200);
await page.keyboard.down("s");
await shoot(page, "ruffle_s.png", 300);
await page.keyboard.up("s");
await ruffle.close();
