// The prompt blocks every analysis pipeline adds to its prompts.

/** Opens every analysis prompt; 《书名》 stands literally, for the pipeline to fill in. */
export const SOURCE_ONLY_RULE =
  "硬规则：只能使用下面给出的《书名》原文片段作答；不得引入任何外部知识、案例、数据或常识；" +
  "原文缺少的内容，写「原文未提及」或留空该字段；绝不编造、绝不猜测。使用简体中文，直奔主题，不要客套。";

export const JSON_ONLY_RULE = "只输出一个严格的 JSON 值（对象或数组），不要任何解释文字，不要 Markdown 代码块。";

export const HARD_BANS = [
  "⚠️ 硬性禁止（违反即视为失败）：",
  "- 禁止只把原文中的名词罗列成节点或条目，必须写出它们之间的关系；",
  "- 禁止编造关系：只有原文明确把 B 当作 A 的实例时，才能写「A → 举例 → B」；",
  "- 禁止引入原文以外的知识、案例或数据，除非本模块明确要求做外部对比；",
  "- 如果是小说或传记，禁止使用教科书口吻（不要三步法、行动清单），要写人物、母题与叙事。",
].join("\n");
