// The settings window of `qx ui` in Chromium: the ZQ1 printer's document
// sheet is worked as a person works it, its pages, sub-dialog and message
// box are photographed into the test output, and the record OK writes is
// checked; then the printer sheet is photographed and cancelled.
//   node sheet_test.mjs QX PRINTERS_DIR OUTPUT_DIR [CHROMIUM]
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

const [qx, printers, out, browserPath = "/usr/bin/chromium"] = process.argv.slice(2);
const shots = path.join(out, "screenshots");
const root = path.join(out, "root");
fs.rmSync(root, { recursive: true, force: true });
fs.mkdirSync(root, { recursive: true });
fs.rmSync(shots, { recursive: true, force: true });
fs.mkdirSync(shots, { recursive: true });
const env = { ...process.env, QX_ROOT: root };
const record = path.join(out, "edited.rec");
fs.rmSync(record, { force: true });

function runQx(args) {
  return execFileSync(qx, args, { env, encoding: "utf8" });
}

// Starts `qx ui` and resolves with the address it prints and its exit.
function startUi(args) {
  const child = spawn(qx, ["ui", "--no-open", ...args], { env, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve({ code, stdout, stderr })));
  const url = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("qx ui printed no address: " + stderr)), 20000);
    child.stdout.on("data", (d) => {
      stdout += d;
      const m = stdout.match(/^(http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/)$/m);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    child.stderr.on("data", (d) => { stderr += d; });
    child.on("exit", () => reject(new Error("qx ui ended early: " + stderr)));
  });
  return { child, url, exited };
}

const field = (page, id, layer = 0) => page.locator(`#c-${layer}-${id}`);
const summary = (page) => field(page, 2596).inputValue();

async function selectTab(page, title) {
  await page.getByRole("tab", { name: title, exact: true }).click();
  await page.getByRole("tab", { name: title, exact: true }).and(page.locator('[aria-selected="true"]')).waitFor();
}

runQx(["printer", "add", "ZQ1", "--desc", path.join(printers, "KX-M089.ppd")]);

const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
let failed = false;
const page = await browser.newPage({ viewport: { width: 800, height: 660 } });
page.on("console", (m) => console.log("page: " + m.text()));
try {
  const ui = startUi(["--printer", "ZQ1", "--settings", record]);
  const url = await ui.url;

  // Without the session's token nothing is served.
  const base = url.replace(/[0-9a-f]{32}\/$/, "");
  for (const wrong of [base + "state", base + "0123456789abcdef0123456789abcdef/state", base]) {
    const r = await fetch(wrong);
    assert.equal(r.status, 404, wrong);
  }

  await page.goto(url);
  await page.getByRole("tab", { name: "基本" }).and(page.locator('[aria-selected="true"]')).waitFor();
  assert.equal(await page.title(), "ZQ1 のプロパティ");

  // Every document page, as a person sees it.
  const pages = [["基本", "basic"], ["編集", "edit"], ["ﾍﾟﾝ設定", "pens"], ["印刷品質", "quality"], ["初期設定", "initial"]];
  for (const [title, name] of pages) {
    await selectTab(page, title);
    await page.screenshot({ path: path.join(shots, `document-${name}.png`) });
  }
  await selectTab(page, "基本");

  // 100 copies are refused when the page is left: message 5363, and 1 again.
  await field(page, 1110).fill("100");
  await field(page, 1110).press("Tab");
  await page.getByRole("tab", { name: "編集" }).click();
  const box = page.getByRole("alertdialog");
  await box.waitFor();
  assert.equal(await box.getAttribute("data-caption"), "印刷部数 設定ｴﾗｰ");
  assert.match(await box.innerText(), /設定範囲は、1 ～ 99 です。/);
  await page.screenshot({ path: path.join(shots, "message-5363.png") });
  await box.getByRole("button", { name: "OK" }).click();
  await box.waitFor({ state: "detached" });
  assert.equal(await field(page, 1110).inputValue(), "1");
  assert.equal(await page.locator('[role="tab"][aria-selected="true"]').innerText(), "基本");

  // Paper and orientation: the drawing is scaled to the paper and portrait is
  // ticked. This model's Basic summary names neither, so the summary box is
  // watched on the print quality page, whose line-type sub-dialog fills it.
  await field(page, 2855).click();
  await page.locator("#c-0-2855:checked").waitFor();
  await field(page, 1104).selectOption({ label: "A2" });
  await page.waitForFunction(() => document.getElementById("c-0-1111").value === "71.0");
  await field(page, 1102).click();
  await page.locator("#c-0-1102:checked").waitFor();
  await page.screenshot({ path: path.join(shots, "document-basic-changed.png") });
  await selectTab(page, "印刷品質");
  const before = await summary(page);
  assert.match(before, /点線ﾊﾟﾀｰﾝ長の設定 ： しない/);
  await field(page, 2601).click();
  const lineType = page.locator('[role="dialog"][data-caption="線種の設定"]');
  await lineType.waitFor();
  await field(page, 3001, 1).click();
  await page.locator("#c-1-3001:checked").waitFor();
  await field(page, 3011, 1).fill("25");
  await field(page, 3011, 1).press("Tab");
  await page.waitForFunction(() => document.getElementById("c-1-3011").value === "25");
  await field(page, 1, 1).click();
  await lineType.waitFor({ state: "detached" });
  await page.waitForFunction((b) => document.getElementById("c-0-2596").value !== b, before);
  assert.match(await summary(page), /点線ﾊﾟﾀｰﾝ長 ： 25mm/);

  // The pen-change sub-dialog of pen 0: a width of 0.50 mm.
  await selectTab(page, "ﾍﾟﾝ設定");
  await page.locator('[data-id="1122"] .list-row').first().click();
  await page.locator('[data-id="1122"] .list-row[aria-selected="true"]').first().waitFor();
  await field(page, 1123).click();
  const dialog = page.locator('[role="dialog"][data-caption="ﾍﾟﾝ変更"]');
  await dialog.waitFor();
  await field(page, 3102, 1).click();
  await page.locator("#c-1-3102:checked").waitFor();
  await field(page, 3103, 1).fill("0.50");
  await field(page, 3103, 1).press("Tab");
  await page.waitForFunction(() => document.getElementById("c-1-3103").value === "0.50");
  await page.screenshot({ path: path.join(shots, "dialog-pen-change.png") });
  await field(page, 1, 1).click();
  await dialog.waitFor({ state: "detached" });
  assert.match(await page.locator('[data-id="1122"] .list-row').first().innerText(), /0\.50mm/);

  // OK writes the record where the sheet was opened for; the server stops.
  await page.locator("#sheet-ok").click();
  await page.locator('#closed[data-result="ok"]').waitFor();
  const done = await ui.exited;
  assert.equal(done.code, 0, done.stderr);
  const written = JSON.parse(runQx(["settings", "show", "--json", record]));
  assert.equal(written.dmCopies, 1);
  assert.equal(written.dmOrientation, 1);
  assert.equal(written.youshi, "A2");
  assert.equal(written.pens[0].width, 50);
  assert.equal(written.linedotcheck, 1);
  assert.equal(written.linedotvalue, 25);
  assert.equal((await fetch(url + "state").catch(() => ({ status: 0 }))).status, 0, "the server stopped");

  // The printer sheet.
  const printer = startUi(["--printer", "ZQ1", "--printer-sheet"]);
  await page.goto(await printer.url);
  await page.getByRole("tab").first().waitFor();
  assert.equal(await page.title(), "ZQ1 のプロパティ");
  await page.screenshot({ path: path.join(shots, "printer-sheet.png") });
  await selectTab(page, "ﾊﾞｰｼﾞｮﾝ情報");
  assert.match(await page.locator('[data-id="2777"]').innerText(), /Version 2\.07/);
  await page.screenshot({ path: path.join(shots, "printer-version.png") });
  await page.locator("#sheet-cancel").click();
  await page.locator('#closed[data-result="cancel"]').waitFor();
  assert.equal((await printer.exited).code, 1);
} catch (e) {
  failed = true;
  console.error(e);
  await page.screenshot({ path: path.join(shots, "failure.png") }).catch(() => {});
} finally {
  await browser.close();
}
console.log(`screenshots in ${shots}`);
process.exit(failed ? 1 : 0);
