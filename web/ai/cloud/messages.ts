// What the cloud AI client tells the user, and its time limits, in one place.

export const CLOUD_MSG = {
  signedOut: "登录已过期，请重新登录",
  signedOutAnalyze: "登录已过期，请重新登录后再拆解",
  unreachable: "连不上云端服务：请检查网络，或稍后重试",
  tooMany: "请求太频繁了，等 1 分钟再试",
  notConfigured: "云端模型还没配置好，请联系管理员",
  status: (status: number) => `云端返回错误（${status}）`,
  chatFirstTimeout: "云端 AI 响应超时（首字未到），请重试",
  chatIdle: "云端 AI 输出中断（长时间没有新内容），请重试",
  chatBadFormat: (contentType: string, body: string) => `云端返回了非预期格式（${contentType || "无 content-type"}）：${body.slice(0, 120)}`,
  polishBadFormat: (body: string) => `云端返回了非预期格式：${body.slice(0, 120)}`,
  chatNoStream: "云端流式响应为空（客户端未提供可读流），请重试",
  polishNoStream: "云端流式响应为空，请重试",
  empty: "云端返回了空内容，请重试",
  cut: "云端连接中断，请重试",
  runFirstFrame: "云端响应超时（首帧未到），请重试",
  runStatus: (status: number) => `云端连接失败（${status}），请重试`,
  taskGone: "任务不存在或已过期（服务端重启会丢失运行中的任务），请重新发起",
  taskQuery: (status: number) => `查询任务失败（${status}），请重试`,
  taskResult: (status: number) => `拉取结果失败（${status}），请重试`,
  taskCancel: (status: number) => `取消失败（${status}）`,
  taskFailed: "拆解失败，请重试",
  taskCancelled: "已取消本次拆解",
  taskQueued: "任务已创建，正在排队…",
  taskRunning: (n: number, total: number) => `正在拆解第 ${n} / ${total} 章`,
  taskDone: "拆解完成",
  chaptersFailed: (status: number) => `read_chapters_failed_${status}`,
  assetsPut: (status: number) => `上传素材失败（${status}），请重试`,
  assetsFetch: (status: number) => `拉取素材失败（${status}），请重试`,
} as const;

/** Time limits in milliseconds (tests shorten them). */
export const CLOUD_LIMITS = {
  /** chat and polish: sending, the reply's head and the first chunk */
  chatFirstMs: 90_000,
  /** chat and polish: between chunks */
  chatIdleMs: 120_000,
  runFirstFrameMs: 20_000,
  runIdleMs: 45_000,
  runRetryMs: 600,
  taskIntervalMs: 2_000,
};
