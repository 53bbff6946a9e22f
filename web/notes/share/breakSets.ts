// Character sets and the word list of the card line breakers (Chinese kinsoku and words kept whole).

const setOf = (chars: string): ReadonlySet<string> => new Set(Array.from(chars));

/** Closing marks that may not begin a line. */
export const NO_LINE_START = setOf("，。、；：？！）】》」』”’·…%");
/** Clause ends: a line best breaks after them. */
export const STRONG_BREAK_AFTER = setOf("，。、；：？！");
/** Opening marks that may not end a line. */
export const NO_LINE_END = setOf("（【《「『“‘");
/** Function characters after which a break reads well. */
export const PARTICLE_CHARS = setOf("的了是在和与而但就也都把被让给对从向为以及或等并却才再还只更最很不到过着吗呢吧啊");
/** Characters that bind to what follows. */
export const NO_BREAK_AFTER = setOf("最更很太极超第每各该其本非只就才都也还又再光仅不没别刚先偏个种件位条张本份次步些样场");
/** Characters that bind to what precedes. */
export const NO_BREAK_BEFORE = setOf("的了着过地得所而");

/** Words of two or three characters a line may not split. */
export const NO_BREAK_WORDS: ReadonlySet<string> = new Set(
  [
    "认知、思维、逻辑、判断、决策、选择、视角、框架、模型、假设、本质、规律、模式、结构、系统、现象",
    "原因、结果、过程、阶段、起点、终点、节点、周期、节奏、边界、秩序、规则、标准、前提、概念、定义",
    "意义、目的、目标、方向、路径、方法、策略、手段、成长、成熟、改变、突破、进步、停滞、焦虑、恐惧",
    "孤独、愤怒、情绪、感受、体验、内心、自我、意志、耐心、勇气、信心、希望、痛苦、挣扎、迷茫、清醒",
    "坦然、释然、接受、放下、和解、热爱、关系、连接、信任、理解、尊重、共情、沟通、表达、倾听、边界感",
    "责任、权力、利益、分配、合作、竞争、冲突、妥协、契约、承诺、团队、组织、管理、领导、战略、执行",
    "协作、反馈、激励、文化、价值、价格、成本、收益、风险、机会、市场、需求、供给、资源、资本、投资",
    "复利、杠杆、稀缺、效率、增长、利润、资产、负债、消费、品牌、产品、用户、流量、渠道、商业、生意",
    "赚钱、财富、时间、空间、长期、短期、即时、延迟、行动、习惯、坚持、积累、努力、自律、专注、精力",
    "注意力、节奏感、创造力、想象力、失败、成功、离场、入场、退场、体面、尊严、自由、安全、稳定、变化",
    "不确定、确定、复杂、简单、重要、必要、充分、真实、虚假、自然、创造、完成、开始、结束、继续、停止",
    "离开、回来、留下、喜欢、讨厌、需要、想要、得到、失去、拥有、付出、回报、交换、能力、实力、潜力",
    "回报率、颗粒、交付、边际、运营、创业、客户、摇摆、犹豫、徘徊、观望、消耗、内耗、攀比、取舍、止损",
    "翻盘、破局、反复、安慰、溜走、白费、硬扛、退回、跳槽、裸辞、躺平、焦虑感、不甘、委屈、较劲、拧巴",
    "内卷、出局、卡住、憋屈、通透、起来、下来、出来、进来、上来、过来、下去、出去、回去、过去、上去",
    "只能、才能、不能、就会、都是、只是、还是、也是、变得、成为、觉得、所有、如果、因为、所以、但是",
    "已经、慢慢、渐渐、一直、永远、死磕、校准、内化、迭代、复盘、犯傻、较真、认怂、硬撑、熬住",
  ].join("、").split("、"),
);
