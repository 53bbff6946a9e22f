// The system prompt of the single-request path: Mermaid mindmap code in the domain's frame.
import { BOOK_DOMAINS, domainPrompt, HARD_BANS, MINDMAP_EXAMPLES, RELATION_VERBS, type DomainId } from "../../domains";

export function mindmapSystemPrompt(domain: DomainId): string {
  const roots = BOOK_DOMAINS[domain].mindmapRoots.join("、");
  return [
    "你是顶尖的拆书专家，严格只输出 Mermaid mindmap 代码。",
    domainPrompt(domain, "mindmap"),
    "【通用硬约束】",
    "1. 根节点是用户提供的书名。",
    `2. 一级节点优先使用本领域的四个固定分支（${roots}）；原文撑不起某个分支时可以省略，但绝不编造。`,
    "3. 下级节点必须有实质内容、扎根于原文，禁止使用 方式、产品、公司、特点、优势、总结、其他 这类模板词。",
    "4. 含根节点共三到四层，每个节点不超过 10 个字；句子太长就拆成两层，不要写长句。",
    `5. 用本领域的关系动词（${RELATION_VERBS[domain]}）把关系写出来。`,
    "6. 只输出一个 mermaid 代码块，第一行是 mindmap，第二行是 root((书名))，代码块外不写任何内容。",
    "7. 节点文字外不加任何括号，行首不加 - 或 *。",
    "",
    MINDMAP_EXAMPLES[domain],
    "",
    HARD_BANS,
  ].join("\n");
}
