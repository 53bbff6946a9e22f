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

export const SYNC_MESSAGES = {
  idle: "未开始同步",
  disabled: "同步未开启",
  noAccount: "请先填写服务器地址与账号",
  locked: "请输入同步口令以解锁密钥",
  syncing: "同步中…",
  done: "同步完成",
  /** "同步完成，" + n + " 处冲突待确认" */
  doneWithConflicts: (n: number) => "同步完成，" + n + " 处冲突待确认",
  turnedOff: "同步已关闭（本地数据不受影响）",
  switchedAccount: "已切换账号：待同步队列已清空，本地书架与标注保留",
  /** the error's message, then the retry note (empty with sync off) */
  failed: (message: string, note: string) => "同步失败（不影响本地阅读）：" + message + note,
  retryNote: (seconds: number) => "，" + seconds + " 秒后自动重试",
  deviceRevoked: "本设备已被停用，请在账户设置中重新登录以恢复同步",
  deviceLimit: "设备数已达上限，同步已暂停。请在「设备管理」中停用不用的设备后再试",
  noAccountForKey: "尚未配置账号",
  /** a pull reply that says there is more but does not move its cursor */
  stuckCursor: "服务器的同步游标没有前进",
  unauthorized: "未登录或令牌已失效，请在设置中重新登录",
  forbidden: "该设备已被停用，请重新登录",
  pushFailed: "推送失败 ",
  pullFailed: "拉取失败 ",
  fetchFailed: "回读失败 ",
} as const;
