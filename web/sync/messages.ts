// The user-facing texts of cloud sign-in and sync encryption, in one place.

export const SIGN_IN_MESSAGES = {
  emptyAccount: "请填写邮箱或手机号",
  invalidAccount: "账号格式不对：邮箱要有 @ 和后缀，手机号要 11 位",
  shortPassword: "密码至少 8 位，新账号也按这个规则设",
  wrongPasswordCaps: "密码不正确（Caps Lock 正开着，密码区分大小写）",
  wrongPassword: "密码不正确。可点密码框右侧「显示」核对",
  serverInternal: "服务端内部错误",
  serverInternalHint: "，请确认服务器已更新到最新代码并重启",
  offline: "网络未连接：同步服务器暂不可用",
  generic: "登录失败，请稍后再试",
  /** Followed by the reply's status number. */
  requestFailed: "请求失败 ",
} as const;

export const CRYPTO_MESSAGES = {
  badEnvelope: "密文格式无效",
  noWebCrypto: "当前环境不支持 Web Crypto（需要 HTTPS 或 localhost）",
} as const;
