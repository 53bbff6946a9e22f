// The dialog's privacy tab: the local error log's switch, size, export, resend and clearing, and the update source.
import { useState, type ReactNode } from "react";
import { clearTelemetry, droppedTelemetryCount, isTelemetryEnabled, listTelemetry, retryTelemetry, setTelemetryEnabled } from "../../host/errorlog";
import { UpdateSourceBlock } from "../../ui/update";
import { exportDiagnostics, getAppVersion } from "./feedback";
import { saveTextFile } from "./saveTextFile";

export interface PrivacyTabProps {
  say(text: string): void;
  message: ReactNode;
}

const logCounts = () => ({ entries: listTelemetry().length, dropped: droppedTelemetryCount() });

export function PrivacyTab({ say, message }: PrivacyTabProps) {
  const [on, setOn] = useState(isTelemetryEnabled);
  const [counts, setCounts] = useState(logCounts);

  return (
    <div className="fb-tab" data-testid="fb-tab-privacy">
      <label className="fb-check">
        <input
          type="checkbox"
          checked={on}
          onChange={(e) => {
            setTelemetryEnabled(e.target.checked);
            setOn(e.target.checked);
            setCounts(logCounts());
          }}
        />
        匿名错误上报（崩溃 / 导入失败 / 渲染异常 / 同步错误）
      </label>
      <p className="fb-note" data-testid="fb-log-note">
        上报内容已脱敏：不含任何书籍内容、书名与个人敏感信息。关闭后不再记录。日志仅存在本机，
        {on ? ` 当前 ${counts.entries} 条（溢出已丢弃 ${counts.dropped} 条）` : " 当前已关闭"}，{on ? "配置了更新/上报服务才会发送。" : ""}
      </p>
      <div className="fb-actions">
        <button type="button" className="btn" onClick={() => saveTextFile("quillmar-diagnostics.json", exportDiagnostics())}>
          导出诊断包
        </button>
        <button
          type="button"
          className="btn"
          onClick={async () => {
            const r = await retryTelemetry();
            say(`上报完成：成功 ${r.sent}，失败 ${r.failed}`);
          }}
        >
          重试上报
        </button>
        <button
          type="button"
          className="btn"
          onClick={() => {
            clearTelemetry();
            setCounts(logCounts());
            say("日志已清空");
          }}
        >
          清空日志
        </button>
      </div>
      {message}
      <UpdateSourceBlock version={getAppVersion()} onMessage={say} />
    </div>
  );
}
