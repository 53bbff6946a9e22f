// The card deck of a book in Chromium: a breakdown made a material bank, its card materials drawn as a ZIP
// of PNG cards with the installed CJK fonts, unzipped and checked by name, size and kind. With QM_SHOTS set
// the cards are left there to look at.
import { beforeAll, describe, expect, it } from "vitest";
import { unzipSync } from "fflate";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { buildAssets } from "../creator/bank";
import { buildCardMaterials } from "../creator/cards";
import { useServedPage, watchProblems } from "./harness";
import type { CardsApi } from "./pages/cards/main";

declare const window: { qm: CardsApi };

const BREAKDOWN = [
  {
    idx: 0,
    title: "第1章 焦虑是信号",
    content: `## 本章论点
- 焦虑不是敌人，而是身体发出的信号。
## 关键概念
- 焦虑信号：身体在提醒你，有一件重要的事还没处理好，焦虑本身并不可怕
- 情绪颗粒度：能把感受说得越细，越不容易被一团情绪淹没，写下来就是练习
## 可操作
- 写焦虑日记：记下触发点、给焦虑打分、找出重复出现的模式
- 睡前十分钟清空大脑：把明天要做的事写在纸上、只留三件
## 读者痛点
- 你是不是也这样：越到深夜越焦虑，脑子停不下来——其实焦虑是在提醒你有件事没处理好
- 明明什么都没做却觉得很累，周末也在回工作消息
## 原句摘录
- “焦虑是身体在提醒你，有一件重要的事还没处理好。”
- “能把感受说得越细，就越不容易被情绪淹没。”`,
  },
  {
    idx: 1,
    title: "第2章 行动",
    content: `## 关键概念
- 最小行动：把大任务拆到五分钟就能开始的一小步，开始了焦虑就会变小
- 完成偏差：人对完成一件事的渴望，会让我们先做容易的事
## 可操作
- 五分钟起步法：只做五分钟、做完再决定要不要继续
- 把任务写成动词开头的清单：每条不超过一行
## 读者痛点
- 任务越堆越多，越多越不想开始｜转机：先做五分钟，开始了焦虑就会变小
## 原句摘录
- “行动是焦虑最好的解药。”
- “不要等准备好了再开始，开始了才会准备好。”`,
  },
];

describe("card deck in Chromium", () => {
  const served = useServedPage({ testPage: "cards" });
  let problems: string[];
  beforeAll(async () => {
    problems = watchProblems(served.session.page);
    await served.session.page.goto(served.server.url);
    await served.session.page.waitForFunction(() => document.title === "cards ready");
  });

  it("zips a book's deck: cover, three cards of each kind at most, the end page, all 1242 × 1660", async () => {
    const assets = buildAssets(BREAKDOWN, "psychology");
    const m = buildCardMaterials(assets, "焦虑的意义", "林一");
    expect([m.concepts.length, m.methods.length, m.pains.length, m.quotes.length]).toEqual([4, 4, 3, 4]);
    const source = { title: "焦虑不是敌人", book: "焦虑的意义", author: "林一", concepts: m.concepts, methods: m.methods, pains: m.pains, quotes: m.quotes };
    const r = await served.session.page.evaluate(async (source) => {
      const deck = await window.qm.renderCardDeckZip(source, { theme: "ink", brand: "小林读书", font: "serif" });
      return { b64: await window.qm.toBase64(deck.blob), count: deck.count, breakdown: deck.breakdown, type: deck.blob.type };
    }, source);
    expect(r.type).toBe("application/zip");
    const files = unzipSync(Buffer.from(r.b64, "base64"));
    const names = Object.keys(files);
    expect(names).toEqual(
      ["00-封面", "01-概念1", "02-概念2", "03-概念3", "04-方法1", "05-方法2", "06-方法3", "07-痛点1", "08-痛点2", "09-痛点3", "10-金句1", "11-金句2", "12-金句3", "13-尾页"].map((n) => `${n}.png`),
    );
    expect(r.count).toBe(14);
    expect(r.breakdown).toEqual({ concept: 3, method: 3, pain: 3, quote: 3 });
    for (const bytes of Object.values(files)) {
      const head = Buffer.from(bytes);
      expect(head.subarray(1, 4).toString("latin1")).toBe("PNG");
      expect([head.readUInt32BE(16), head.readUInt32BE(20)]).toEqual([1242, 1660]);
    }
    const dir = process.env.QM_SHOTS;
    if (dir) {
      mkdirSync(dir, { recursive: true });
      for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, `deck-${name}`), bytes);
    }
    expect(problems).toEqual([]);
  });
});
