/** The page's update state as the shell shows it. */
export interface ShellUpdate {
  status: string;
  version?: string;
  critical?: boolean;
}
