// "关于 Quillmar" and "隐私说明".
import { updateStatusText, type UpdateState } from "../../host/update";
import { SetGroup, SetRow } from "./controls";
import { OFFICIAL_SITE, PRODUCT_NAME, PRODUCT_SLOGAN, type SettingsPageId } from "./pages";

export interface AboutPageProps {
  version: string;
  build: string;
  update: UpdateState;
  onCheckUpdate(): void;
  onFeedback(): void;
  go(page: SettingsPageId): void;
}

export function AboutPage({ version, build, update, onCheckUpdate, onFeedback, go }: AboutPageProps) {
  return (
    <>
      <SetGroup>
        <SetRow icon="info" label="版本" value={`${version} · ${build}`} />
        <SetRow icon="refresh" label="检查更新" sub={updateStatusText(update) || "手动检查是否有新版本"} onClick={onCheckUpdate} testId="settings-check-update" />
        <SetRow icon="chat" label="提交反馈" chevron onClick={onFeedback} testId="settings-feedback" />
        <SetRow icon="disk" label="存储空间" sub="查看占用 · 清理无效数据" chevron onClick={() => go("storage")} testId="settings-storage" />
        <SetRow icon="lock" label="隐私说明" chevron onClick={() => go("privacy")} testId="settings-privacy" />
      </SetGroup>
      <p className="set-foot">
        {PRODUCT_NAME} · {PRODUCT_SLOGAN}
      </p>
    </>
  );
}

export function PrivacyPage() {
  return (
    <div className="set-group set-prose">
      <p>
        Quillmar 是一款本地优先的阅读器。你的书籍、阅读进度、标注与笔记默认<strong>全部保存在本机</strong>， 不会上传到任何服务器。
      </p>
      <p>
        只有当你主动登录账号并使用云端 AI 拆书功能时，才会把你的<strong>账号标识</strong>与<strong>当前请求的书籍片段</strong>
        发送到云端处理；同步数据端到端加密，服务端无法解密正文。
      </p>
      <p>你可以随时退出登录或清除本地数据；卸载应用不会自动删除书籍文件，删除前请先备份。</p>
      <p className="set-dim">完整条款以官网 {OFFICIAL_SITE} 页脚的《隐私政策》与《用户协议》为准。</p>
    </div>
  );
}
