// Share images in the desktop window's own engine (WebKitGTK): the knowledge cards, the nine-image carousel
// and the report card with a flowchart, drawn by the page code inside the running program. The PNGs go to
// $QM_SHARE_CARDS_OUT when set (to look at them), else into the test's temporary folder.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startApp } from "./kit/webdriver.mjs";
import { bundlePageScript } from "./kit/pageBundle.mjs";

const OUT = process.env.QM_SHARE_CARDS_OUT || join(process.env.QM_TEST_TMP ?? "/tmp", "share-cards");

const pngSize = (b) => [b.readUInt32BE(16), b.readUInt32BE(20)];

/** Writes a base64 file into OUT; its bytes. */
function keep(name, b64) {
  const bytes = Buffer.from(b64, "base64");
  writeFileSync(join(OUT, name), bytes);
  return bytes;
}

const SOURCE = {
  title: "把钱花在刀刃上",
  book: "《金钱心理学》（新版）",
  author: "摩根·豪泽尔",
  concepts: [
    {
      term: "复利",
      plain: "小的优势，只要时间够长，就会滚成巨大的差距。关键不是收益多高，而是能坚持多久。",
      scene: "每天多读十页书，一年后你读完了十几本书，而别人还在原地。",
      evidence: "巴菲特的财富，绝大部分是在六十五岁以后获得的。",
      chapter: "第4章 复利的魔力",
    },
    { term: "够了", plain: "知道什么时候停下来。", chapter: "" },
  ],
  methods: [{ action: "用储蓄给自己买自由", steps: ["先存下收入的两成", "存款不设具体目标", "把意外当作必然", "少和别人比较", "留出犯错的空间", "第六步不画"], scope: "适合刚开始工作、没有存款习惯的人" }],
  pains: [
    { pain: "你是不是也这样：下班就刷手机，越刷越累，第二天更没精神", turn: "给自己定一个没有屏幕的晚上，哪怕只有一小时。", turnCustom: true, chapter: "第7章 自由" },
    { pain: "明明赚得不少，钱却总是不知道去了哪里。", chapter: "" },
  ],
  quotes: [
    { text: "财富是你看不到的那部分。", chapter: "第9章" },
    { text: "省钱不需要理由。", chapter: "第10章", note: "最打动我的一句。" },
  ],
};

describe("share images in the desktop window", () => {
  let app;
  before(async () => {
    mkdirSync(OUT, { recursive: true });
    const script = await bundlePageScript("e2e/pages/cards/main.ts");
    app = await startApp();
    await app.run(`${script}\nreturn true;`);
    await app.waitFor(`return !!window.qm && !!window.qm.renderCarouselZip;`);
  });
  after(async () => {
    await app?.close();
  });

  it("draws the concept, method and pain cards at 3:4", async () => {
    const r = await app.run(
      `const qm = window.qm; const s = arguments[0];
       const out = {};
       out.concept = await qm.toBase64(await qm.renderConceptCard({ ...s.concepts[0], book: s.book, author: s.author }, { brand: "小林读书" }));
       out.conceptBare = await qm.toBase64(await qm.renderConceptCard({ term: "概念", plain: "没有出处的定义。" }, { theme: "night" }));
       out.method = await qm.toBase64(await qm.renderMethodCard({ ...s.methods[0], book: s.book, author: s.author }, { theme: "mint" }));
       out.painTurn = await qm.toBase64(await qm.renderPainCard({ ...s.pains[0], book: s.book, author: s.author }, { theme: "paper" }));
       out.pain = await qm.toBase64(await qm.renderPainCard({ ...s.pains[1], author: s.author }, {}));
       return out;`,
      SOURCE,
    );
    for (const [name, b64] of Object.entries(r)) assert.deepEqual(pngSize(keep(`${name}.png`, b64)), [1242, 1660], name);
  });

  it("zips the nine-image carousel of 3:4 cards", async () => {
    const r = await app.run(
      `const { blob, count } = await window.qm.renderCarouselZip(arguments[0], { brand: "小林读书" });
       return { count, type: blob.type, b64: await window.qm.toBase64(blob) };`,
      SOURCE,
    );
    keep("carousel.zip", r.b64);
    const listing = JSON.parse(
      execFileSync("python3", [
        "-c",
        "import sys,zipfile,json,struct; z=zipfile.ZipFile(sys.argv[1]); print(json.dumps([[i.filename, i.compress_type, list(struct.unpack('>II', z.read(i)[16:24]))] for i in z.infolist()]))",
        join(OUT, "carousel.zip"),
      ]).toString(),
    );
    assert.equal(r.type, "application/zip");
    assert.equal(r.count, 9);
    assert.deepEqual(
      listing.map((e) => e[0]),
      ["01-封面", "02-概念1", "03-概念2", "04-方法1", "05-痛点1", "06-痛点2", "07-金句1", "08-金句2", "09-尾页"].map((n) => `${n}.png`),
    );
    for (const [name, method, size] of listing) {
      assert.equal(method, 0, name);
      assert.deepEqual(size, [1242, 1660], name);
    }
  });

  it("rasterises the report card with its flowchart and brand strip at twice its size", async () => {
    const r = await app.run(
      `const qm = window.qm;
       const flow = qm.renderFlowchartSvg(qm.parseMermaidFlowchart("graph TD\\nA[开始] --> B{判断}\\nB -->|是| C[结束]\\nB -->|否| A"), { bare: true });
       const card = qm.renderCardSvg({
         title: "《金钱心理学》复习卡片",
         subtitle: "Quillmar · 一页看完这本书的问答",
         blocks: [
           { kind: "meta", items: ["共 2 张 · 问答 2 · 填空 0", "SM-2 间隔重复"] },
           { kind: "card", term: "什么是复利？", tag: "AI", lines: [{ label: "答", text: "小的优势，只要时间够长，就会滚成巨大的差距。" }] },
           { kind: "h2", text: "流程" },
           { kind: "flow", body: flow.svg, w: flow.width, h: flow.height },
           { kind: "kv", front: "够了是什么？", back: "知道什么时候停下来。", tag: "手动" },
         ],
       });
       const png = await qm.rasterizeSvg(qm.stripSvgLinks(card.svg), card.width, card.height, 2);
       const sample = await qm.sample(png, [[4, 4], [120, 2 * 116 + 3]]);
       return { w: card.width, h: card.height, b64: await qm.toBase64(png), sample };`,
    );
    assert.deepEqual(pngSize(keep("report-card.png", r.b64)), [2 * r.w, 2 * r.h]);
    assert.equal(r.sample.colours[0], "#FFFFFF");
    assert.equal(r.sample.colours[1], "#2563EB", "the accent bar under the title");
  });
});
