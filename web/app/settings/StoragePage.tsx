// "存储空间": how much the page's data takes, and the clean-up of records that removed books left behind.
import { useEffect, useState } from "react";
import { checkStorageWarning, cleanupOrphans, countOrphans, orphanTotal } from "../../library";
import { SetGroup, SetRow } from "./controls";
import { cleanupMessage } from "./pages";

function countOrphansSafely(): number {
  try {
    return orphanTotal(countOrphans());
  } catch {
    return 0;
  }
}

export interface StoragePageProps {
  /** The last clean-up's message; the page owner clears it on each opening. */
  message: string;
  onMessage(text: string): void;
}

export function StoragePage({ message, onMessage }: StoragePageProps) {
  const [usage, setUsage] = useState<string | null>(null);
  const [orphans, setOrphans] = useState<number | null>(null);
  useEffect(() => {
    let live = true;
    void checkStorageWarning().then(
      (w) => live && setUsage(w.text),
      () => live && setUsage(null),
    );
    setOrphans(countOrphansSafely());
    return () => {
      live = false;
    };
  }, []);

  const cleanup = async () => {
    const removed = await cleanupOrphans();
    setOrphans(countOrphansSafely());
    onMessage(cleanupMessage(removed));
  };

  return (
    <>
      <SetGroup title="本地数据">
        <p className="set-text" data-testid="settings-usage">
          {usage ?? "正在读取存储用量…"}
        </p>
      </SetGroup>
      <SetGroup title="清理">
        <SetRow
          icon="trash"
          label="清理无效数据"
          sub={orphans === null ? "正在统计…" : `可清理 ${orphans} 项（已删除书籍的残留）`}
          danger
          onClick={() => void cleanup()}
          testId="settings-cleanup"
        />
      </SetGroup>
      {message && (
        <p className="set-msg" role="status">
          {message}
        </p>
      )}
      <p className="set-foot">只清理已删除书籍遗留的标注/书签/进度/卡片，正在读的书不受影响。</p>
    </>
  );
}
