// Share images in Chromium with the installed CJK fonts: card sizes and theme colours, QR codes read back
// by zbarimg on every layout and both ratios, the ZIP of cards, the long image's height rules, and the
// insight, big-title and digest cards, the knowledge cards and the nine-image carousel, and the report card
// with a flowchart rasterised. The PNGs are left in the temporary folder named in the log.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServedPage, watchProblems } from "./harness";
import type { CardsApi } from "./pages/cards/main";

declare const window: { qm: CardsApi };

const LINK = "https://quillmar.example/s/8f3a2c";
const LONG_LINK = "https://quillmar.example/" + "a1b2c3d4".repeat(23) + "abcd"; // 213 bytes
const QUOTE = "学习的本质，是改变自己看待世界的方式，而不是记住更多的知识。";

function zbar(file: string): string {
  try {
    return execFileSync("zbarimg", ["--raw", "-q", "-Sbinary", file]).toString("utf8").replace(/\n$/, "");
  } catch (e) {
    if ((e as { status?: number }).status === 4) return ""; // no symbol found
    throw e;
  }
}

/** PNG width and height from its header. */
function pngSize(bytes: Buffer): [number, number] {
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe("share images in Chromium", () => {
  const served = useServedPage({ testPage: "cards" });
  let problems: string[];
  const dir = mkdtempSync(join(tmpdir(), "qm-cards-"));
  const save = (name: string, b64: string) => {
    const file = join(dir, name);
    writeFileSync(file, Buffer.from(b64, "base64"));
    return file;
  };
  beforeAll(async () => {
    problems = watchProblems(served.session.page);
    await served.session.page.goto(served.server.url);
    await served.session.page.waitForFunction(() => document.title === "cards ready");
    console.log(`share images in ${dir}`);
  });
  afterAll(() => {
    if (!process.env.QM_KEEP_CARDS) rmSync(dir, { recursive: true, force: true });
  });

  it.each([
    ["classic", "3:4", LINK, LINK],
    ["magazine", "3:4", LINK, LINK],
    ["cover", "3:4", LINK, LINK],
    ["minimal", "3:4", LINK, ""],
    ["classic", "1:1", LINK, LINK],
    ["magazine", "1:1", LINK, LINK],
    ["cover", "1:1", LINK, LINK],
    ["minimal", "1:1", LINK, ""],
    ["classic", "3:4", LONG_LINK, LONG_LINK],
    ["classic", "1:1", LONG_LINK, LONG_LINK],
  ])("%s card at %s carries a QR code that reads back", async (layout, ratio, qr, expected) => {
    const png = await served.session.page.evaluate(
      async ([layout, ratio, qr, quote]) => {
        const qm = window.qm;
        const blob = await qm.renderQuoteCard(
          { quote, book: "《认知觉醒》（修订版）", author: "周岭", chapter: "第3章 开启元认知", note: "读完想了很久。", plain: "学东西，是为了变。" },
          { layout, ratio, qr, brand: "小林读书", watermark: "小林读书", pageMark: "01 / 09" },
        );
        return qm.toBase64(blob);
      },
      [layout, ratio, qr, QUOTE],
    );
    const file = save(`quote-${layout}-${ratio.replace(":", "x")}-${qr.length}.png`, png);
    expect(pngSize(Buffer.from(png, "base64"))).toEqual(ratio === "3:4" ? [1242, 1660] : [1080, 1080]);
    expect(zbar(file)).toBe(expected);
  });

  it("paints each theme's ground and keeps the brand off when the signature is the author", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const grounds: Record<string, string> = {};
      for (const theme of ["ink", "paper", "night"]) {
        const blob = await qm.renderQuoteCard({ quote: "慢慢来，比较快。" }, { theme });
        grounds[theme] = (await qm.sample(blob, [[20, 20]])).colours[0];
      }
      const peach = await qm.renderQuoteCard({ quote: "慢慢来，比较快。" }, { theme: "peach" });
      // the 135° gradient runs from the top right to the bottom left
      const corners = (await qm.sample(peach, [[1240, 1], [1, 1658]])).colours;
      qm.startRecording();
      await qm.renderQuoteCard({ quote: "慢慢来，比较快。", author: "小林" }, { brand: "小林" });
      const same = qm.recorded().filter((d) => d.text === "小林").map((d) => d.fill);
      qm.startRecording();
      await qm.renderQuoteCard({ quote: "慢慢来，比较快。", author: "周岭" }, { brand: "小林" });
      const other = qm.recorded().filter((d) => d.text === "小林").map((d) => d.fill);
      return { grounds, corners, same, other, accent: qm.CARD_THEMES.ink.accent.toLowerCase() };
    });
    expect(r.grounds).toEqual({ ink: "#F7F4EC", paper: "#F1E7D3", night: "#14161A" });
    expect(r.corners).toEqual(["#FFE3EC", "#FFC9D6"]);
    expect(r.same).not.toContain(r.accent);
    expect(r.other).toContain(r.accent);
  });

  it("zips twelve cards as stored entries with numbered, readable names", async () => {
    const zip = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const records = Array.from({ length: 12 }, (_, i) => ({ quote: `第 ${i + 1} 条：慢慢来，比较快。`, book: i % 2 ? "原则" : "" }));
      const { blob, count } = await qm.renderQuoteCardsZip(records, { ratio: "1:1" });
      return { b64: await qm.toBase64(blob), count, type: blob.type };
    });
    expect([zip.count, zip.type]).toEqual([12, "application/zip"]);
    const file = save("cards.zip", zip.b64);
    const listing = JSON.parse(
      execFileSync("python3", ["-c", "import sys,zipfile,json; print(json.dumps([[i.filename,i.compress_type,i.flag_bits&0x800] for i in zipfile.ZipFile(sys.argv[1]).infolist()]))", file]).toString(),
    ) as [string, number, number][];
    expect(listing.map((e) => e[0])).toEqual(Array.from({ length: 12 }, (_, i) => `${String(i + 1).padStart(2, "0")}-${i % 2 ? "原则" : `第 ${i + 1} 条：慢慢来，比较快。`}.png`));
    expect(listing.every((e) => e[1] === 0)).toBe(true);
    expect(listing[1][2]).toBe(0x800);
  });

  it("lays out long images: minimum height, grouping, numbering and truncation", async () => {
    const r = await served.session.page.evaluate(async (link) => {
      const qm = window.qm;
      const one = await qm.renderQuotesLongImage([{ quote: "短句。", book: "原则" }], {});
      qm.startRecording();
      const single = await qm.renderQuotesLongImage([{ quote: "第一条。", book: "原则" }, { quote: "第二条。", book: "原则" }], { qr: link, brand: "小林" });
      const singleTexts = qm.recorded().map((d) => d.text).join("|");
      qm.startRecording();
      const two = await qm.renderQuotesLongImage(
        [
          { quote: "甲一", book: "甲书" },
          { quote: "乙一", book: "乙书" },
          { quote: "甲二", book: "甲书" },
        ],
        {},
      );
      const twoTexts = qm.recorded().map((d) => d.text);
      const many = Array.from({ length: 150 }, (_, i) => ({ quote: `第 ${i} 条：` + "长长的句子".repeat(30), book: i % 50 === 0 ? "甲书" : "乙书" }));
      const cut = await qm.renderQuotesLongImage(many, { watermark: "小林" });
      const size = async (b: Blob) => (await qm.sample(b, [])).height;
      return {
        one: { ...one, blob: undefined, height: await size(one.blob) },
        single: { ...single, blob: undefined, height: await size(single.blob), png: await qm.toBase64(single.blob) },
        singleTexts,
        two: { ...two, blob: undefined },
        twoTexts,
        cut: { ...cut, blob: undefined, height: await size(cut.blob), png: await qm.toBase64(cut.blob) },
      };
    }, LINK);
    expect(r.one).toMatchObject({ height: 900, count: 1, truncated: false, groups: 1 });
    expect(r.single).toMatchObject({ count: 2, groups: 1, truncated: false });
    expect(r.singleTexts).toContain("|01|第一条。|——《原则》|02|第二条。|——《原则》|");
    expect(r.singleTexts).toContain("读书笔记|2|条划线|·|小林");
    expect(zbar(save("long-single.png", r.single.png))).toBe(LINK);
    expect(r.two).toMatchObject({ count: 3, groups: 2, truncated: false });
    const order = ["《甲书》", "甲一", "甲二", "《乙书》", "乙一"].map((t) => r.twoTexts.indexOf(t));
    expect(order.every((v, i) => v >= 0 && (i === 0 || v > order[i - 1]))).toBe(true);
    expect(r.cut).toMatchObject({ height: 16000, truncated: true, groups: 2 });
    expect(r.cut.count).toBeGreaterThan(10);
    expect(r.cut.count).toBeLessThan(150);
    save("long-cut.png", r.cut.png);
  });

  const DRAFT = [
    "夜航船",
    "",
    "我的开头：读到这一段，想起很多年前的一次夜航。",
    "",
    "## 第一部分",
    "",
    "> 天下学问，惟夜航船中最难对付。",
    "> 所谈者多是学问。",
    "—— 夜航船 · 序",
    "",
    "---",
    "",
    "正文第二段，写我自己的话。",
    "",
    "![图片]",
    "",
    "![图片]",
  ].join("\n");

  it("lays out a long article: title once, heading, quote with source, rule, note, a loaded and a missing picture, QR", async () => {
    const r = await served.session.page.evaluate(
      async ([draft, link]) => {
        const qm = window.qm;
        const c = document.createElement("canvas");
        c.width = 600;
        c.height = 400;
        const g = c.getContext("2d")!;
        g.fillStyle = "#0f766e";
        g.fillRect(0, 0, 600, 400);
        const blocks = qm.parseDraftBlocks(draft);
        qm.startRecording();
        const out = await qm.renderLongArticle(blocks, {
          title: " 夜航船 ",
          qr: link,
          brand: "小林读书",
          watermark: "小林读书",
          images: [
            { url: c.toDataURL("image/png"), caption: "船头", fit: "cover", ratio: "auto" },
            { url: "data:image/png;base64,AAAA", caption: "", fit: "contain", ratio: "16:9" },
          ],
        });
        const texts = qm.recorded();
        const picture = await qm.sample(out.blob, []);
        const colours = await qm.countColours(out.blob, 0, 0, picture.width, picture.height);
        return { result: { ...out, blob: undefined }, blocks: blocks.map((b) => b.type), texts, picture, teal: colours["#0F766E"] ?? 0, png: await qm.toBase64(out.blob) };
      },
      [DRAFT, LINK],
    );
    expect(r.blocks).toEqual(["note", "note", "heading", "quote", "rule", "note", "image", "image"]);
    expect(r.result).toMatchObject({ width: 1242, truncated: false, rendered: 7, imageSlots: 2, imagesUsed: 1 });
    expect([r.picture.width, r.picture.height]).toEqual([r.result.width, r.result.height]);
    expect(pngSize(Buffer.from(r.png, "base64"))).toEqual([1242, r.result.height]);
    const texts = r.texts.map((t) => t.text);
    expect(texts.filter((t) => t === "夜航船")).toHaveLength(1);
    for (const t of ["第一部分", "“", "—— 夜航船 · 序", "船头", "（此处缺图）", "小林读书"]) expect(texts).toContain(t);
    // the loaded picture fills its frame (1014 wide, 676 high for 600 × 400) but for the rounded corners
    expect(r.teal).toBeGreaterThan(1014 * 676 * 0.97);
    expect(r.teal).toBeLessThanOrEqual(1014 * 676);
    expect(zbar(save("article.png", r.png))).toBe(LINK);
  });

  it.each([
    ["classic", 1242, ["“"], ["01"]],
    ["minimal", 1080, [], ["“", "01"]],
    ["magazine", 1080, ["01"], ["“"]],
  ] as const)("draws the %s layout at width %d", async (layout, width, present, absent) => {
    const r = await served.session.page.evaluate(
      async ([draft, layout, width]) => {
        const qm = window.qm;
        qm.startRecording();
        const out = await qm.renderLongArticle(qm.parseDraftBlocks(draft), { layout, width, theme: "paper" });
        return { result: { ...out, blob: undefined }, texts: qm.recorded().map((t) => t.text), png: await qm.toBase64(out.blob) };
      },
      [DRAFT, layout, width] as const,
    );
    save(`article-${layout}-${width}.png`, r.png);
    // no title given: the first heading becomes the title, the paragraph before it stays
    expect(r.result).toMatchObject({ width, truncated: false, rendered: 8, imageSlots: 2, imagesUsed: 0 });
    expect(r.texts.filter((t) => t === "第一部分")).toHaveLength(2);
    expect(r.texts.filter((t) => t === "（此处缺图）")).toHaveLength(2);
    for (const t of present) expect(r.texts).toContain(t);
    for (const t of absent) expect(r.texts).not.toContain(t);
  });

  it("cuts a long article at 16,000 pixels from the end and keeps a single overlong block", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const many = qm.parseDraftBlocks(Array.from({ length: 500 }, (_, i) => `第 ${i + 1} 段，写一些话。`).join("\n\n"));
      const cut = await qm.renderLongArticle(many, { width: 1080 });
      const one = await qm.renderLongArticle([{ type: "note", text: "很长的一段话。".repeat(2000) }], {});
      const short = await qm.renderLongArticle([{ type: "note", text: "一句。" }], {});
      return [cut, one, short].map((x) => ({ ...x, blob: undefined }));
    });
    expect(r[0]).toMatchObject({ width: 1080, truncated: true, imageSlots: 0 });
    expect(r[0].height).toBeLessThanOrEqual(16000);
    expect(r[0].height).toBeGreaterThan(15000);
    expect(r[0].rendered).toBeGreaterThan(50);
    expect(r[0].rendered).toBeLessThan(500);
    expect(r[1]).toMatchObject({ height: 16000, truncated: false, rendered: 1 });
    expect(r[2]).toMatchObject({ height: 900, truncated: false, rendered: 1 });
  });

  it("keeps the article clear of the footer under a title of several lines", async () => {
    const r = await served.session.page.evaluate(async (link) => {
      const qm = window.qm;
      qm.startRecording();
      const title = "一本书名很长很长的书：关于夜航船、学问与人生的三十个片段，以及更多的话";
      const out = await qm.renderLongArticle(
        qm.parseDraftBlocks(Array.from({ length: 20 }, (_, i) => `第 ${i + 1} 段，写一些话。`).join("\n\n") + "\n\n最后一段。"),
        { title, qr: link, brand: "小林读书" },
      );
      return { result: { ...out, blob: undefined }, texts: qm.recorded(), png: await qm.toBase64(out.blob) };
    }, LINK);
    save("article-long-title.png", r.png);
    const last = r.texts.find((t) => t.text === "最后一段。")!;
    const sign = r.texts.find((t) => t.text === "小林读书")!;
    // the QR box starts 54 + 200 + 14 above the bottom edge; the last line ends above it
    expect(last.y).toBeLessThan(r.result.height - 268 - 10);
    expect(last.y).toBeLessThan(sign.y - 40);
  });

  it("draws insight, big-title and digest cards", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const insights = await qm.renderInsightCards({
        book: "认知觉醒",
        paragraphs: [
          { quote: "学习的本质是改变自己看待世界的方式，而不是记住更多的知识。", body: "因为学习的本质是改变，所以读完一本书要问自己：我哪里变了？" },
          { quote: "耐心是一种稀缺的能力。", body: "耐心之所以稀缺，其实是因为我们的大脑天生偏爱即时满足。" },
        ],
      });
      const insightSamples = await Promise.all(insights.map((b) => qm.sample(b, [[20, 20]])));
      qm.startRecording();
      const yellow = await qm.renderBigTitleCover({ title: "钱不是钱", highlight: "钱", sub: "好书推荐 ｜ 底层逻辑" });
      const yellowFills = qm.recorded().map((d) => `${d.text}${d.fill}`);
      const white = await qm.renderBigTitleCover({ title: "钱不是钱", highlight: "钱", scheme: "white" });
      const whiteSize = await qm.sample(white, [[5, 5]]);
      qm.startRecording();
      const digest = await qm.renderDigestCard({ quote: "真正的财务自由，是心境的自由。", note: "读到这里停了很久。钱买不来心安。", noteEmphasis: "钱买不来心安", highlight: "财务自由,心境", book: "金钱心理学" });
      const digestFills = qm.recorded().map((d) => `${d.text}${d.fill}`);
      return {
        insights: await Promise.all(insights.map((b) => qm.toBase64(b))),
        insightSamples,
        yellow: await qm.toBase64(yellow),
        yellowFills,
        white: await qm.toBase64(white),
        whiteSize,
        // the middle of the line, between 不 and 是: on the yellow block
        whiteBand: await qm.countColours(white, 530, 690, 20, 40),
        digest: await qm.toBase64(digest),
        digestFills,
      };
    });
    expect(r.insights).toHaveLength(2);
    r.insights.forEach((b, i) => {
      save(`insight-${i + 1}.png`, b);
      expect(pngSize(Buffer.from(b, "base64"))).toEqual([1242, 1660]);
    });
    expect(r.insightSamples.map((s) => s.colours[0])).toEqual(["#F4ECDB", "#F4ECDB"]);
    save("big-title-yellow.png", r.yellow);
    save("big-title-white.png", r.white);
    save("digest.png", r.digest);
    expect(pngSize(Buffer.from(r.yellow, "base64"))).toEqual([1080, 1440]);
    expect(r.yellowFills).toEqual(expect.arrayContaining(["钱#d32f2f", "不#111111", "是#111111"]));
    expect(r.yellowFills).not.toContain("钱#111111");
    expect(r.whiteSize.colours[0]).toBe("#FFFFFF");
    expect(r.whiteBand["#FFFFFF"] ?? 0).toBe(0);
    expect(r.whiteBand["#FFE600"]).toBeGreaterThan(100);
    const ink = "#1a1a1a";
    const blue = "#2e5c9a";
    for (const c of "财务自由心境") expect(r.digestFills, c).toContain(`${c}${ink}`);
    for (const c of "真正的是") expect(r.digestFills, c).toContain(`${c}${blue}`);
    expect(r.digestFills).toContain(`钱买不来心安${blue}`);
    expect(r.digestFills.join("")).toContain(`——#1b4f9c金钱心理学#1b4f9c｜#1b4f9cQUILLMAR#1b4f9c读书笔记#1b4f9c`);
    expect(problems).toEqual([]);
  });

  it("draws knowledge cards and zips the nine-image carousel of 3:4 cards", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const concept = await qm.renderConceptCard(
        { term: "复利", plain: "小的优势，只要时间够长，就会滚成巨大的差距。", scene: "每天多读十页书，一年后就是十几本。", evidence: "巴菲特的财富，大部分在六十五岁后获得。", chapter: "第4章 复利的魔力", book: "金钱心理学" },
        {},
      );
      qm.startRecording();
      await qm.renderMethodCard({ action: "用储蓄买自由", steps: ["一", "二", "三", "四", "五", "六", "七"] }, {});
      const methodTexts = qm.recorded().map((d) => d.text);
      qm.startRecording();
      await qm.renderPainCard({ pain: "你是不是也这样：下班就刷手机，越刷越累，第二天更没精神" }, {});
      const painTexts = qm.recorded().map((d) => d.text);
      qm.startRecording();
      await qm.renderConceptCard({ term: "够了", plain: "知道何时停下。" }, {});
      const bareTexts = qm.recorded().map((d) => d.text);
      const { blob, count } = await qm.renderCarouselZip({
        title: "把钱花在刀刃上",
        book: "金钱心理学",
        concepts: [{ term: "复利", plain: "时间的朋友。" }],
        methods: [{ action: "先存钱", steps: ["存两成"] }],
        pains: [{ pain: "钱去哪了？", turn: "记账。" }],
        quotes: Array.from({ length: 8 }, (_, i) => ({ text: `第 ${i + 1} 句：省钱不需要理由。`, chapter: "" })),
      });
      return { concept: await qm.toBase64(concept), methodTexts, painTexts, bareTexts, count, zip: await qm.toBase64(blob) };
    });
    save("concept.png", r.concept);
    expect(pngSize(Buffer.from(r.concept, "base64"))).toEqual([1242, 1660]);
    expect(r.methodTexts).toEqual(expect.arrayContaining(["01", "05"]));
    expect(r.methodTexts).not.toContain("06");
    expect(r.methodTexts).not.toContain("六");
    const painLines = ["你是不是也这样：", "下班就刷手机，", "越刷越累，", "第二天更没精神"];
    expect(painLines.map((l) => r.painTexts.indexOf(l)).every((i, k, all) => i >= 0 && (k === 0 || i > all[k - 1]))).toBe(true);
    // a concept with neither chapter nor book: "出处" and nothing under it
    expect(r.bareTexts.slice(r.bareTexts.indexOf("出处") + 1).filter((t) => !["Quillmar"].includes(t))).toEqual([]);
    expect(r.count).toBe(9);
    const file = save("carousel.zip", r.zip);
    const listing = JSON.parse(
      execFileSync("python3", ["-c", "import sys,zipfile,json,struct; z=zipfile.ZipFile(sys.argv[1]); print(json.dumps([[i.filename, list(struct.unpack('>II', z.read(i)[16:24]))] for i in z.infolist()]))", file]).toString(),
    ) as [string, number[]][];
    expect(listing.map((e) => e[0])).toEqual(["01-封面", "02-概念1", "03-方法1", "04-痛点1", "05-金句1", "06-金句2", "07-金句3", "08-金句4", "09-尾页"].map((n) => `${n}.png`));
    expect(listing.every((e) => e[1][0] === 1242 && e[1][1] === 1660)).toBe(true);
  });

  it("rasterises a report card with a flowchart and saves it as PNG through the save routine", async () => {
    const r = await served.session.page.evaluate(async () => {
      const qm = window.qm;
      const flow = qm.renderFlowchartSvg(qm.parseMermaidFlowchart("graph TD\nA[开始] --> B{判断}\nB -->|是| C[结束]")!, { bare: true });
      const card = qm.renderCardSvg({ title: "报告", subtitle: "副标题", blocks: [{ kind: "p", text: "正文" }, { kind: "flow", body: flow.svg, w: flow.width, h: flow.height }] });
      const png = await qm.rasterizeSvg(qm.stripSvgLinks(card.svg), card.width, card.height, 2);
      const saved = await qm.svgCardToPng(card, "报告.png");
      return { w: card.width, h: card.height, b64: await qm.toBase64(png), saved };
    });
    save("report-card.png", r.b64);
    expect(pngSize(Buffer.from(r.b64, "base64"))).toEqual([2 * r.w, 2 * r.h]);
    expect(r.saved).toMatchObject({ ok: true, target: "报告.png" });
  });
});
