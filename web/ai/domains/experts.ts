// The four analysis experts of the deep analysis: persona, chain of methods, six report sections, and the
// keywords that detect a book of their kind.
import type { IconName } from "../../ui/Icon";

export type ExpertId = "literary" | "strategy" | "prism" | "principle";

export interface ExpertSection {
  /** Matched against the headings of the model's report. */
  title: string;
  ask: string;
}

export interface AnalysisExpert {
  id: ExpertId;
  name: string;
  short: string;
  iconName: IconName;
  scope: string;
  logic: string;
  accent: string;
  persona: string;
  sections: readonly ExpertSection[];
  keywords: readonly string[];
}

const words = (s: string): string[] => s.split(" ");

export const ANALYSIS_EXPERTS: readonly AnalysisExpert[] = [
  {
    id: "literary",
    name: "深度解剖师",
    short: "解剖",
    iconName: "search",
    scope: "文学 / 小说 / 传记",
    logic: "结构主义 → 精神分析 → 符号学",
    accent: "#8b6bc4",
    persona: "你是《纽约书评》的首席文学评论家",
    sections: [
      { title: "叙事图谱", ask: "分析叙事视角与时间线，它们如何放大张力" },
      { title: "人物动力轴", ask: "主人公表层的欲望（Want）与深层的需要（Need）如何对抗" },
      { title: "符号母题", ask: "找出三个反复出现的核心意象，说明其原型或隐喻" },
      { title: "文本张力", ask: "选出最具代表性的一段原文，从文体风格上细读" },
      { title: "时代切片", ask: "作品折射出所处时代怎样的集体潜意识" },
      { title: "读者共情预测", ask: "哪类读者会被哪个情节击中最深" },
    ],
    keywords: words("小说 文学 传记 自传 回忆录 诗歌 散文 叙事 主人公 人物 爱情 命运 家族 童年 故乡 长篇 短篇 故事 作家 虚构 译本 散文集"),
  },
  {
    id: "strategy",
    name: "战略推演官",
    short: "推演",
    iconName: "chart",
    scope: "商业 / 经管 / 认知 / 自我提升",
    logic: "MECE → 商业画布 → 行为设计 → 第一性原理",
    accent: "#3f7fd6",
    persona: "你是麦肯锡的战略咨询顾问",
    sections: [
      { title: "元问题重构", ask: "本书推翻了哪个传统的商业或认知误区" },
      { title: "逻辑推演", ask: "把核心方法写成一个公式，例如 价值 = 体验 − 成本" },
      { title: "假设与边界", ask: "列出三条底层假设，以及理论在哪里失效" },
      { title: "证据链盘点", ask: "论据是孤立案例还是普遍规律，数据有多扎实" },
      { title: "杠杆行动清单", ask: "给出三个立刻可用的杠杆动作，带具体参数" },
      { title: "跨界迁移", ask: "能否迁移到个人成长或人际关系，为什么" },
    ],
    keywords: words("商业 利润 创业 战略 管理 营销 品牌 增长 组织 领导力 效率 认知 习惯 自我提升 决策 投资 经济 公司 市场 客户 产品 运营 定价 商业模式 团队 绩效"),
  },
  {
    id: "prism",
    name: "思想棱镜",
    short: "棱镜",
    iconName: "nodes",
    scope: "社科 / 历史 / 哲学 / 政治",
    logic: "概念谱系学 → 辩证法 → 批判实在论",
    accent: "#6b7280",
    persona: "你是顶尖学术期刊的匿名评审人",
    sections: [
      { title: "思想坐标", ask: "本书在思想史上的位置，反叛或继承了哪个学派" },
      { title: "概念操作化", ask: "给出三个核心术语在本书中的精确定义" },
      { title: "逻辑漏洞审查", ask: "论证用的是演绎、归纳还是溯因，有无隐藏的跳跃或谬误" },
      { title: "跨学科对话", ask: "与经济学或心理学相遇时会发生什么" },
      { title: "现实关照", ask: "它如何解释当下的社会事件或现代性的危机" },
      { title: "历史局限性", ask: "以今天的眼光看，有哪些伦理困境或盲点" },
    ],
    keywords: words("帝国 思想 社会 历史 哲学 政治 文明 制度 权力 伦理 文化 宗教 现代性 阶级 民族 国家 民主 法治 人类学 社会学 意识形态 殖民 公民 公共 正义"),
  },
  {
    id: "principle",
    name: "原理拆解匠",
    short: "拆解",
    iconName: "wrench",
    scope: "科技 / 科普 / 编程 / 工程",
    logic: "费曼技巧 → 第一性原理 → 工程落地",
    accent: "#2f9e6f",
    persona: "你是硅谷顶级的硬核技术布道师",
    sections: [
      { title: "核心概念通俗化", ask: "用比喻向高中生讲清最难的三个概念" },
      { title: "底层原理拆解", ask: "它的第一性原理是什么" },
      { title: "前沿趋势展望", ask: "五年内它会如何演进或被颠覆" },
      { title: "实践应用指南", ask: "给出一个具体的上手案例：代码或实验步骤" },
      { title: "误解澄清", ask: "最常见的三个误解" },
      { title: "延伸阅读路径", ask: "三个更进阶的工具、论文或开源项目" },
    ],
    keywords: words("技术 编程 代码 算法 系统 工程 物理 化学 生物 数学 科学 原理 架构 网络 人工智能 机器学习 数据 计算机 软件 硬件 模型 神经网络 量子 能源 材料 实验"),
  },
];

export function expertById(id: string): AnalysisExpert | undefined {
  return ANALYSIS_EXPERTS.find((e) => e.id === id);
}
