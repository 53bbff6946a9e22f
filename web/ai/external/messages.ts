// The external model client's limits and the messages users see.

export const EXTERNAL_LIMITS = {
  plainMs: 60_000,
  firstDataMs: 90_000,
  idleMs: 120_000,
  totalMs: 600_000,
} as const;

export const EXAMPLE_BASE_URL = "https://api.openai.com/v1";

export function statusMessage(status: number): string {
  if (status === 401 || status === 403) return "API Key 无效或无权限";
  if (status === 402) return "API 余额不足或套餐已到期：请到模型服务商充值，或换一个 Key";
  if (status === 404) return `Base URL 或模型名不对（应形如 ${EXAMPLE_BASE_URL}）`;
  if (status === 408) return "服务端处理超时，稍后重试";
  if (status === 413) return "本次发送的内容过长，请换支持长上下文的模型";
  if (status === 429) return "触发限流（请求太快或额度用尽），稍后再试";
  if (status >= 500) return "模型服务暂时不可用（服务端错误），稍后重试";
  return "服务端返回错误";
}

export const MSG = {
  noBaseUrl: "未配置 Base URL：登录 Quillmar 账号即可使用云端 AI，无需自备密钥",
  empty: "AI 返回了空内容（可能模型名不对或被内容策略拦截）",
  noStreamBody: "AI 流式响应为空（浏览器未提供可读流）",
  silentStream: "AI 连接中断：长时间没有收到数据（可重试，或换一个响应更快的模型）",
  plainTimeout: `请求超时（${EXTERNAL_LIMITS.plainMs / 1000}s）`,
  firstDataTimeout: `AI 响应超时：${EXTERNAL_LIMITS.firstDataMs / 1000}s 内没有收到任何数据（检查 Base URL、网络、模型是否可用）`,
  sendFailed: (reason: string) => `AI 请求失败：${reason}（检查 Base URL 是否正确、网络是否可达）`,
  http: (status: number) => `AI 请求失败：HTTP ${status}（${statusMessage(status)}）`,
  unexpected: (contentType: string, body: string) => `AI 返回了非预期格式（${contentType || "无 content-type"}）：${body.slice(0, 120)}`,
  broken: (reason: string) => `AI 连接中断：${reason}`,
  summarizeSystem: "用中文对下面的内容做抽取式摘要，保留关键事实。",
} as const;
