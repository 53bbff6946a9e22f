// The reader is provided by its own subsystem; the shell only knows the properties it hands over.
import type { ComponentType } from "react";
import type { BookMeta, ReaderSettings } from "../../store/records";
import type { StudyTask } from "../views";

export interface ReaderSlotProps {
  book: BookMeta;
  settings: ReaderSettings;
  onSettings(settings: ReaderSettings): void;
  onBack(): void;
  onBackToShelf(): void;
  initialAi: boolean;
  initialTask?: StudyTask;
}

let reader: ComponentType<ReaderSlotProps> | null = null;

export function provideReader(component: ComponentType<ReaderSlotProps> | null): void {
  reader = component;
}

export function readerComponent(): ComponentType<ReaderSlotProps> | null {
  return reader;
}
