// The reader the application root renders while a book is open. Tests put a stand-in in its place.
import type { ComponentType } from "react";
import type { BookMeta, ReaderSettings } from "../../store/records";
import type { StudyTask } from "../views";
import { ReaderView } from "../../reader";

export interface ReaderSlotProps {
  book: BookMeta;
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  onBack(): void;
  onBackToShelf(): void;
  initialAi: boolean;
  initialTask?: StudyTask;
}

let standIn: ComponentType<ReaderSlotProps> | null = null;

/** Tests only: replaces the reader (null restores the real one). */
export function provideReader(component: ComponentType<ReaderSlotProps> | null): void {
  standIn = component;
}

export function readerComponent(): ComponentType<ReaderSlotProps> {
  return standIn ?? ReaderView;
}
