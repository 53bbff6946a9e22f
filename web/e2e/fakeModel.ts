// A loopback OpenAI-compatible chat service for the end-to-end tests: a route of the page server that
// answers /v1/chat/completions with what `answer` makes of the request's system and user prompts.
import type { IncomingMessage, ServerResponse } from "node:http";

export interface FakeModel {
  route(req: IncomingMessage, res: ServerResponse): boolean;
  /** The system prompts asked, in order of arrival. */
  systems: string[];
}

export function fakeModel(answer: (system: string, user: string) => string): FakeModel {
  const systems: string[] = [];
  return {
    systems,
    route(req, res) {
      if (!req.url?.startsWith("/v1/chat/completions")) return false;
      let body = "";
      req.on("data", (c: Buffer) => (body += c.toString("utf8")));
      req.on("end", () => {
        const { messages } = JSON.parse(body) as { messages: { role: string; content: string }[] };
        const system = messages.find((m) => m.role === "system")?.content ?? "";
        const user = messages.find((m) => m.role === "user")?.content ?? "";
        systems.push(system);
        const reply = { choices: [{ message: { role: "assistant", content: answer(system, user) } }] };
        res.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(reply));
      });
      return true;
    },
  };
}

/**
 * Answers of a well-behaved model to the study tools, picked by what the system prompt asks for: the
 * knowledge framework (chunks and synthesis), the one-page summary and the mind map's pieces. A chunk's
 * number is read from a 〔n〕 mark in its text, a piece's from its chapter title.
 */
export function studyToolAnswers(system: string, user: string): string {
  if (system.includes("结构化要点")) {
    const n = /【文本来源】第(\d+)章/.exec(user)?.[1] ?? "?";
    return JSON.stringify({ coreArguments: [`第${n}章的主张`], keyConcepts: [`概念${n}甲`, `概念${n}乙`], importantCases: [`案例${n}`] });
  }
  if (system.includes("从这段节选中提取")) {
    const n = /〔(\d+)〕/.exec(user)?.[1] ?? "?";
    return JSON.stringify({
      concepts: [{ term: `第${n}章概念`, explain: "出自这一章", scene: "读到这里时", steps: ["想一想"], where: `第 ${n} 章` }],
      outline: [{ title: `第${n}章要点`, points: ["支撑一"] }],
      logicHint: `第${n}章推进论证`,
    });
  }
  if (system.includes("合成全书的知识框架")) {
    return (
      "```json\n" +
      JSON.stringify({
        logicLine: "提出问题→验证假设→规模增长",
        concepts: [
          { term: "最小可行产品", explain: "用**最少**的成本验证关键假设", scene: "新产品立项前", steps: ["列出假设", "做出原型", "测量数据"], where: "第 3 章" },
          { term: "验证式学习", explain: "用真实数据判断方向是否正确", where: "第 4 章" },
          { term: "转型", explain: "保留所学，换一条路走" },
        ],
        outline: [
          { title: "开发", children: [{ title: "假设", children: [{ title: "价值假设" }, { title: "增长假设" }] }] },
          { title: "测量", children: [{ title: "创新核算" }] },
          { title: "学习", children: [{ title: "坚持或转型" }] },
        ],
      }) +
      "\n```"
    );
  }
  if (system.includes("一页纸")) return JSON.stringify({ question: "如何在极端不确定中打造新产品？", solution: "用最小可行产品不断验证假设，依据数据决定坚持或转型。", bullets: ["先验证", "再扩张"] });
  return "这一段讲的是创业要先验证假设。";
}
