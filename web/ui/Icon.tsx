// Line icons on a 24-unit grid, stroked in the current text colour. The drawings are our own.
import type { CSSProperties, ReactElement, ReactNode } from "react";

const ICONS = {
  gear: (
    <>
      <circle cx="12" cy="12" r="3" />
      <path d="M12 2.5v2.6M12 18.9v2.6M4.3 4.3l1.9 1.9M17.8 17.8l1.9 1.9M2.5 12h2.6M18.9 12h2.6M4.3 19.7l1.9-1.9M17.8 6.2l1.9-1.9" />
      <circle cx="12" cy="12" r="6.6" />
    </>
  ),
  person: (
    <>
      <circle cx="12" cy="8" r="4" />
      <path d="M4 21c.8-4.2 4-6.5 8-6.5s7.2 2.3 8 6.5" />
    </>
  ),
  search: (
    <>
      <circle cx="10.5" cy="10.5" r="6.5" />
      <path d="M15.3 15.3L21 21" />
    </>
  ),
  more: (
    <>
      <circle cx="5" cy="12" r="1.3" />
      <circle cx="12" cy="12" r="1.3" />
      <circle cx="19" cy="12" r="1.3" />
    </>
  ),
  chart: <path d="M4 20h16M7 16v-5M12 16V6M17 16v-8" />,
  export: <path d="M12 15V3M7.5 7.5L12 3l4.5 4.5M5 13v6.5h14V13" />,
  doc: (
    <>
      <path d="M6 2.8h8.2L19 7.6V21H6z" />
      <path d="M14 3v5h5M9 12.5h7M9 16.5h7" />
    </>
  ),
  link: <path d="M10 14a4.2 4.2 0 006 0l3-3a4.2 4.2 0 00-6-6l-1.2 1.2M14 10a4.2 4.2 0 00-6 0l-3 3a4.2 4.2 0 006 6l1.2-1.2" />,
  globe: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.6 2.6 3.8 5.6 3.8 9S14.6 18.4 12 21c-2.6-2.6-3.8-5.6-3.8-9S9.4 5.6 12 3z" />
    </>
  ),
  pen: <path d="M4 20l1-4.5L16 4.5a2.1 2.1 0 013 3L8 18.5 4 20zM14 6.5l3.5 3.5" />,
  calendar: (
    <>
      <rect x="3.5" y="5" width="17" height="15.5" rx="2" />
      <path d="M3.5 10h17M8 3v4M16 3v4" />
    </>
  ),
  folder: <path d="M3 6.5A1.5 1.5 0 014.5 5h4.8l2 2.2h8.2A1.5 1.5 0 0121 8.7v9.8a1.5 1.5 0 01-1.5 1.5h-15A1.5 1.5 0 013 18.5z" />,
  store: (
    <>
      <path d="M4 9.5V20h16V9.5M3 9.5L5 4h14l2 5.5" />
      <path d="M3 9.5c0 1.5 1.3 2.5 3 2.5s3-1 3-2.5c0 1.5 1.3 2.5 3 2.5s3-1 3-2.5c0 1.5 1.3 2.5 3 2.5s3-1 3-2.5M10 20v-4.5h4V20" />
    </>
  ),
  info: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M12 11v6M12 7.5v.1" />
    </>
  ),
  refresh: <path d="M20 11a8 8 0 00-14.6-4.2M4 4v4h4M4 13a8 8 0 0014.6 4.2M20 20v-4h-4" />,
  chat: <path d="M4 5.5h16v10.5H10l-4.5 3.8V16H4z" />,
  disk: (
    <>
      <path d="M4 4h12.5L20 7.5V20H4z" />
      <path d="M8 4v5h7V4M7.5 20v-6.5h9V20" />
    </>
  ),
  lock: (
    <>
      <rect x="5" y="10.5" width="14" height="10" rx="2" />
      <path d="M8 10.5V7.5a4 4 0 018 0v3M12 14.5v2.5" />
    </>
  ),
  trash: <path d="M4 6.5h16M9.5 6.5V4h5v2.5M6.5 6.5l1 14h9l1-14M10 10.5v6M14 10.5v6" />,
  book: (
    <>
      <path d="M5 4.5A1.5 1.5 0 016.5 3H19v15H6.5A1.5 1.5 0 005 19.5z" />
      <path d="M5 19.5A1.5 1.5 0 006.5 21H19M9 7h6" />
    </>
  ),
  bulb: <path d="M9 18h6M10 21h4M12 3a6 6 0 00-3.5 10.9c.6.5 1 1.2 1 2V16h5v-.1c0-.8.4-1.5 1-2A6 6 0 0012 3z" />,
  nodes: (
    <>
      <circle cx="12" cy="12" r="2.5" />
      <circle cx="5" cy="5" r="2" />
      <circle cx="19" cy="5" r="2" />
      <circle cx="5" cy="19" r="2" />
      <circle cx="19" cy="19" r="2" />
      <path d="M6.5 6.5l3.7 3.7M17.5 6.5l-3.7 3.7M6.5 17.5l3.7-3.7M17.5 17.5l-3.7-3.7" />
    </>
  ),
  grid: (
    <>
      <rect x="4" y="4" width="6.5" height="6.5" rx="1.2" />
      <rect x="13.5" y="4" width="6.5" height="6.5" rx="1.2" />
      <rect x="4" y="13.5" width="6.5" height="6.5" rx="1.2" />
      <rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.2" />
    </>
  ),
  cards: (
    <>
      <rect x="3.5" y="7" width="13" height="13" rx="2" />
      <path d="M7.5 7V5.5a2 2 0 012-2h9a2 2 0 012 2v9a2 2 0 01-2 2h-2" />
    </>
  ),
  film: (
    <>
      <rect x="3.5" y="4" width="17" height="16" rx="2" />
      <path d="M7.5 4v16M16.5 4v16M3.5 9h4M3.5 15h4M16.5 9h4M16.5 15h4" />
    </>
  ),
  palette: (
    <>
      <path d="M12 3a9 9 0 100 18c1.2 0 1.8-.8 1.8-1.7 0-1.2-1-1.5-1-2.6 0-1 .8-1.7 1.8-1.7H17a4 4 0 004-4C21 6.4 17 3 12 3z" />
      <circle cx="7.5" cy="11" r="1" />
      <circle cx="10.5" cy="7" r="1" />
      <circle cx="15.5" cy="7.5" r="1" />
    </>
  ),
  close: <path d="M6 6l12 12M18 6L6 18" />,
  sun: (
    <>
      <circle cx="12" cy="12" r="4" />
      <path d="M12 2.5v2M12 19.5v2M2.5 12h2M19.5 12h2M5.3 5.3l1.4 1.4M17.3 17.3l1.4 1.4M5.3 18.7l1.4-1.4M17.3 6.7l1.4-1.4" />
    </>
  ),
  moon: <path d="M20 14.5A8 8 0 019.5 4a8 8 0 1010.5 10.5z" />,
  chevron: <path d="M9 5l7 7-7 7" />,
  check: <path d="M4.5 12.5l5 5L19.5 7" />,
  shield: <path d="M12 3l7.5 3v5.5c0 4.6-3.1 8.3-7.5 9.5-4.4-1.2-7.5-4.9-7.5-9.5V6zM8.8 12l2.3 2.3 4.2-4.3" />,
  receipt: <path d="M6 3h12v18l-2-1.4-2 1.4-2-1.4-2 1.4-2-1.4L6 21zM9 8h6M9 12h6M9 16h3" />,
  layers: <path d="M12 3l9 5-9 5-9-5zM3 12.5l9 5 9-5M3 16.5l9 5 9-5" />,
  inbox: <path d="M3 13.5l2.5-8.5h13l2.5 8.5V20H3zM3 13.5h5l1.5 2.5h5l1.5-2.5h5" />,
  heart: <path d="M12 20s-7.5-4.6-7.5-10.1A4.4 4.4 0 0112 7a4.4 4.4 0 017.5 2.9C19.5 15.4 12 20 12 20z" />,
  download: <path d="M12 3v12M7.5 10.5L12 15l4.5-4.5M5 19.5h14" />,
  expand: <path d="M14.5 3.5H20.5V9.5M20.5 3.5l-7 7M9.5 20.5H3.5V14.5M3.5 20.5l7-7" />,
  wrench: <path d="M14.5 4a5 5 0 016 6.2l-2.2-2.2-2.6.6-.6 2.6 2.2 2.2A5 5 0 0110.2 13L4.4 18.8a1.5 1.5 0 002.1 2.1L12.3 15" />,
  menu: <path d="M4 6.5h16M4 12h16M4 17.5h16" />,
  bookmark: <path d="M6.5 3.5h11V21L12 16.8 6.5 21z" />,
} satisfies Record<string, ReactElement>;

export type IconName = keyof typeof ICONS;
export const ICON_NAMES = Object.keys(ICONS) as IconName[];

export interface IconProps {
  name: IconName;
  size?: number;
  strokeWidth?: number;
  className?: string;
  style?: CSSProperties;
}

interface LineIconProps {
  size: number;
  strokeWidth: number;
  className?: string;
  style?: CSSProperties;
  children: ReactNode;
}

/** The frame every line drawing of the page uses: 24-unit grid, current colour, round ends, no fill. */
export function LineIcon({ size, strokeWidth, className, style, children }: LineIconProps) {
  return (
    <svg
      className={className}
      style={style}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export function Icon({ name, size = 20, strokeWidth = 1.6, className, style }: IconProps) {
  return (
    <LineIcon className={className ? `icon ${className}` : "icon"} style={style} size={size} strokeWidth={strokeWidth}>
      {ICONS[name]}
    </LineIcon>
  );
}
