// The fields of a library book that the shell itself reads.
export interface ShellBook {
  id: string;
  title: string;
  format: string;
  sourceRef?: string;
  cover?: string | null;
  lastReadAt?: number | null;
  originRef?: string;
}

/** The page's update state as the shell shows it. */
export interface ShellUpdate {
  status: string;
  version?: string;
  critical?: boolean;
}
