// A platform's icon and name in its accent on a tinted ground.
import { Icon, type IconName } from "../../ui/Icon";
import { getPlatform } from "../platforms";

export function PlatformBadge({ platform }: { platform: string }) {
  const p = getPlatform(platform);
  return (
    <span className="pc-badge" style={{ color: p.accent, background: p.accent + "1f" }}>
      <Icon name={p.iconName as IconName} size={12} strokeWidth={2} />
      {p.name}
    </span>
  );
}
