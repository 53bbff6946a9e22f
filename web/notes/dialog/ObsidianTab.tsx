// Obsidian: the note options and template, the files that will be written, and the vault to write into.
import { useMemo, useState } from "react";
import { isDesktopRuntime } from "../../host";
import {
  buildObsidianFiles,
  downloadVaultFiles,
  exportObsidianVault,
  fillTemplate,
  loadObsidianOptions,
  obsidianVariables,
  OBSIDIAN_VARIABLE_NAMES,
  pickVaultDirectory,
  saveObsidianOptions,
  unknownTemplateVars,
  vaultNames,
  type ObsidianOptions,
} from "../obsidian";
import type { ExportTabProps } from "./tabs";

const FLAGS: [keyof Pick<ObsidianOptions, "bookIndexPages" | "chapterLinks" | "oneFilePerNote">, string][] = [
  ["bookIndexPages", "生成书籍索引页"],
  ["chapterLinks", "章节双向链接"],
  ["oneFilePerNote", "每条笔记独立文件"],
];
const LISTED_FILES = 20;
const NO_DIRECTORY_IN_BROWSER = "浏览器环境无法选择目录，请在桌面端使用，或改用「下载为文件」";

export function ObsidianTab({ annotations, onClose }: ExportTabProps) {
  const desktop = isDesktopRuntime();
  const [options, setOptions] = useState<ObsidianOptions>(() => loadObsidianOptions());
  const [folder, setFolder] = useState("");
  const [busy, setBusy] = useState(false);
  const [msg, setMsg] = useState("");
  const change = (patch: Partial<ObsidianOptions>) => {
    const next = { ...options, ...patch };
    setOptions(next);
    saveObsidianOptions(next);
  };
  const files = useMemo(() => buildObsidianFiles(annotations, options), [annotations, options]);
  // the template as the first mark in scope fills it
  const sample = useMemo(() => {
    const at = annotations.books.findIndex((b) => b.marks.length > 0);
    if (at < 0) return { vars: Object.fromEntries(OBSIDIAN_VARIABLE_NAMES.map((n) => [n, ""])), found: false };
    const entry = annotations.books[at];
    return { vars: obsidianVariables(entry, entry.marks[0], 0, vaultNames(annotations.books)[at]), found: true };
  }, [annotations]);
  const unknown = unknownTemplateVars(options.noteTemplate, sample.vars);

  const pick = async () => {
    if (!desktop) {
      setMsg(NO_DIRECTORY_IN_BROWSER);
      return;
    }
    const chosen = await pickVaultDirectory();
    if (chosen) setFolder(chosen);
  };
  const download = () => {
    const n = downloadVaultFiles(files);
    setMsg(`已生成 ${n} 个文件（逐一下载），请放入你的 vault`);
  };
  const write = async () => {
    setBusy(true);
    setMsg("");
    try {
      const r = await exportObsidianVault(annotations, options, folder.trim() || undefined);
      setMsg(r.ok ? `已写入 ${r.written} 个文件到 ${folder.trim() || "所选目录"}` : `写入失败：${r.error || "未知错误"}`);
    } catch (e) {
      setMsg(`写入失败：${e instanceof Error ? e.message : String(e) || "未知错误"}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="exp-obsidian" data-testid="exp-obsidian">
      <p className="exp-hint">
        生成 <code>YAML frontmatter</code> + <code>[[双向链接]]</code> + <code>#标签</code>， 每本书一个索引页（作为 <code>[[书名]]</code> 的链接落点）。
      </p>
      <div className="exp-row">
        {FLAGS.map(([key, label]) => (
          <label key={key} className="exp-check-box">
            <input type="checkbox" checked={options[key]} onChange={(e) => change({ [key]: e.target.checked })} />
            {label}
          </label>
        ))}
      </div>
      <label className="exp-field">
        <span>笔记模板（支持 {"{{book}} {{quote}} {{note}} {{location}} {{date}} {{tags}} {{color}} {{page}}"}）</span>
        <textarea className="exp-mono" rows={6} value={options.noteTemplate} onChange={(e) => change({ noteTemplate: e.target.value })} data-testid="obs-template" />
      </label>
      {unknown.length > 0 && (
        <p className="exp-hint exp-warn" data-testid="obs-unknown">
          未知变量：{unknown.join("、")}（将原样保留）
        </p>
      )}
      {sample.found && (
        <details className="exp-hint">
          <summary>模板效果预览（用你第一条划线渲染）</summary>
          <pre className="exp-mono" data-testid="obs-sample">{fillTemplate(options.noteTemplate, sample.vars)}</pre>
        </details>
      )}
      <label className="exp-field">
        <span>额外 frontmatter（可选，原样写入 YAML）</span>
        <textarea
          className="exp-mono"
          rows={2}
          placeholder={"source: 微信读书\nrating: 5"}
          value={options.extraFrontmatter}
          onChange={(e) => change({ extraFrontmatter: e.target.value })}
        />
      </label>
      <details className="exp-hint" data-testid="obs-files">
        <summary>将写入的文件（{files.length} 个）</summary>
        <ul>
          {files.slice(0, LISTED_FILES).map((f) => (
            <li key={f.path}>
              <code>{f.path}</code>
            </li>
          ))}
        </ul>
      </details>
      <div className="exp-row">
        <span className="exp-label exp-label-wide">Vault 目录</span>
        <input
          className="exp-path"
          value={folder}
          onChange={(e) => setFolder(e.target.value)}
          placeholder={desktop ? "点击右侧选择，或直接粘贴路径" : "仅桌面端可用"}
          data-testid="obs-folder"
        />
        <button type="button" className="btn" onClick={() => void pick()} data-testid="obs-pick">
          选择目录
        </button>
      </div>
      {msg && (
        <p className="exp-msg" data-testid="obs-msg">
          {msg}
        </p>
      )}
      <div className="exp-actions">
        <button type="button" className="btn" onClick={onClose}>
          关闭
        </button>
        <button type="button" className="btn" onClick={download} data-testid="obs-download">
          下载为文件
        </button>
        <button type="button" className="btn primary" disabled={busy} onClick={() => void write()} data-testid="obs-write">
          写入 Vault
        </button>
      </div>
    </div>
  );
}
