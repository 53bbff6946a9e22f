// A fixed banner inside WeChat's in-app browser, which limits storage and downloads.
import { useState } from "react";

export function WeChatGuide() {
  const [inWeChat] = useState(() => typeof navigator !== "undefined" && /micromessenger/i.test(navigator.userAgent));
  if (!inWeChat) return null;
  return (
    <div className="wx-guide" role="alert">
      微信内功能受限。点右上角 <b>⋯</b> → <b>在浏览器打开</b>，再「添加到主屏」获得完整体验
    </div>
  );
}
