// Native file and message dialogs (plugin "dialog"). In a browser, message boxes fall back to the
// page's own alert/confirm; the file dialogs have no path-based equivalent there and reject.
import { invoke, isDesktopRuntime } from "./bridge";
import { rejectInBrowser } from "./unavailable";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export type MessageKind = "info" | "warning" | "error";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  okLabel?: string;
}

export interface AskOptions extends MessageOptions {
  cancelLabel?: string;
}

/** The chosen path (a list when `multiple`), or null when the user cancelled. */
export function open(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function open(options?: OpenDialogOptions): Promise<string | null>;
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  if (!isDesktopRuntime()) return rejectInBrowser("文件选择对话框");
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

/** The chosen file, or null when the user cancelled. The file becomes writable for this session. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  if (!isDesktopRuntime()) return rejectInBrowser("保存对话框");
  return invoke<string | null>("plugin:dialog|save", { options });
}

/** A message box with one button. */
export async function message(text: string, options: MessageOptions = {}): Promise<void> {
  if (!isDesktopRuntime()) {
    window.alert(text);
    return;
  }
  await invoke<boolean>("plugin:dialog|message", { message: text, ...options });
}

/** A question with OK and Cancel: true for OK. */
export async function ask(text: string, options: AskOptions = {}): Promise<boolean> {
  if (!isDesktopRuntime()) return window.confirm(text);
  const answer = await invoke<boolean>("plugin:dialog|message", {
    message: text,
    ...options,
    okLabel: options.okLabel ?? "确定",
    cancelLabel: options.cancelLabel ?? "取消",
  });
  return answer === true;
}

export const confirm = ask;
