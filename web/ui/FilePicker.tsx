// A hidden file input that hands over the one file chosen. The input is emptied at once, so choosing the
// same file again fires again. Its owner opens it through the ref (a button's click calls `.click()`).
import { forwardRef } from "react";

export interface FilePickerProps {
  accept: string;
  onFile(file: File): void;
  className?: string;
  testId?: string;
}

export const FilePicker = forwardRef<HTMLInputElement, FilePickerProps>(function FilePicker({ accept, onFile, className, testId }, ref) {
  return (
    <input
      ref={ref}
      type="file"
      accept={accept}
      hidden
      className={className}
      data-testid={testId}
      onChange={(e) => {
        const file = e.currentTarget.files?.[0];
        e.currentTarget.value = "";
        if (file) onFile(file);
      }}
    />
  );
});
