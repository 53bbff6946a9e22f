// The phone navigation: a floating bar of five tabs, shown only under the phone breakpoint.
import type { ReactElement } from "react";
import { usePhoneLayout } from "../../ui/usePhoneLayout";
import { LineIcon } from "../../ui/Icon";
import type { View } from "../views";

type TabKey = "shelf" | "deconstruct" | "plaza" | "creator" | "account";

const TAB_ICONS: Record<TabKey, ReactElement> = {
  shelf: <path d="M5 3.5h4.5v17H5zM9.5 6h4v14.5h-4zM14.6 6.6l3.9-1 3.3 14.2-3.9.9z" />,
  deconstruct: <path d="M9 3l1.6 4.9L15.5 9.5l-4.9 1.6L9 16l-1.6-4.9L2.5 9.5l4.9-1.6zM17.5 13l.9 2.6 2.6.9-2.6.9-.9 2.6-.9-2.6-2.6-.9 2.6-.9z" />,
  plaza: (
    <>
      <circle cx="9" cy="8.5" r="3.3" />
      <path d="M2.8 20c.6-3.6 3-5.6 6.2-5.6s5.6 2 6.2 5.6M15.5 5.4a3.3 3.3 0 010 6.3M17.5 14.8c2 .6 3.3 2.4 3.7 5.2" />
    </>
  ),
  creator: <path d="M4 20l1-4.5L15.8 4.7a2.1 2.1 0 013 3L8 18.5zM13.6 7l3.4 3.4M13 20h7" />,
  account: (
    <>
      <circle cx="12" cy="8" r="4" />
      <path d="M4.5 20.5c.8-4 3.8-6.2 7.5-6.2s6.7 2.2 7.5 6.2" />
    </>
  ),
};

const TABS: { key: TabKey; label: string }[] = [
  { key: "shelf", label: "书架" },
  { key: "deconstruct", label: "拆书" },
  { key: "plaza", label: "广场" },
  { key: "creator", label: "创作" },
  { key: "account", label: "我的" },
];

export interface MobileTabBarProps {
  active: View;
  onChange(view: View): void;
  onAccount(): void;
  onCreatorTools(): void;
  accountActive: boolean;
}

export function MobileTabBar({ active, onChange, onAccount, onCreatorTools, accountActive }: MobileTabBarProps) {
  const phone = usePhoneLayout();
  if (!phone) return null;
  return (
    <nav className="m-tabbar" aria-label="主导航">
      {TABS.map((tab) => {
        const on = accountActive ? tab.key === "account" : tab.key === active;
        const cls = ["m-tab", tab.key === "creator" ? "m-tab-creator" : "", on ? "on" : ""].filter(Boolean).join(" ");
        const tap = () => {
          if (tab.key === "account") onAccount();
          else if (tab.key === "creator") onCreatorTools();
          else onChange(tab.key);
        };
        return (
          <button key={tab.key} type="button" className={cls} data-testid={`m-tab-${tab.key}`} aria-current={on ? "page" : undefined} onClick={tap}>
            <LineIcon className="m-tab-icon" size={23} strokeWidth={1.8}>
              {TAB_ICONS[tab.key]}
            </LineIcon>
            <span className="m-tab-label">{tab.label}</span>
          </button>
        );
      })}
    </nav>
  );
}
