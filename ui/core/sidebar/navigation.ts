import type { UserRecord, WhitelistStatus } from "../api/records";
import { isStaffRole } from "../shell/constants";

export type NavIcon = "house" | "bag" | "shield" | "book" | "newspaper" | "ticket" | "crown";

export interface NavItem {
  route: string;
  /** Catalogue key of the label. */
  label: string;
  icon: NavIcon;
  /** Shown only when the selected project has one of these; none: always shown. */
  capabilities?: readonly string[];
}

/** The ordinary items, in drawing order; "/staff" is appended for staff roles. */
export const NAV_ITEMS: readonly NavItem[] = [
  { route: "/hub", label: "layout:nav.home", icon: "house" },
  { route: "/boutique", label: "layout:nav.shop", icon: "bag" },
  {
    route: "/recruitment",
    label: "layout:nav.recruitment",
    icon: "shield",
    capabilities: ["WHITELIST", "RECRUITMENT"],
  },
  { route: "/reglement", label: "layout:nav.rules", icon: "book", capabilities: ["RULES"] },
  {
    route: "/patchnotes",
    label: "layout:nav.patchNotes",
    icon: "newspaper",
    capabilities: ["PATCH_NOTES"],
  },
  { route: "/tickets", label: "layout:nav.tickets", icon: "ticket" },
];

export const STAFF_NAV_ITEM: NavItem = {
  route: "/staff",
  label: "layout:nav.staff",
  icon: "crown",
};

/** What the navigation reads of a Project record. */
export interface NavProject {
  id: string;
  capabilities?: readonly string[] | null;
  whitelistStatus?: WhitelistStatus | null;
}

type NavUser = Pick<UserRecord, "role" | "whitelistStatus"> | null | undefined;

/** The project's own status decides; without one the account's status does. */
export function isWhitelisted(project: NavProject | null, user: NavUser): boolean {
  const status = project?.whitelistStatus ?? user?.whitelistStatus;
  return status === "accepted";
}

export function visibleNavItems(project: NavProject | null, user: NavUser): NavItem[] {
  const whitelisted = isWhitelisted(project, user);
  const capabilities = project?.capabilities ?? [];
  const items = NAV_ITEMS.filter((item) => {
    if (item.route === "/recruitment" && whitelisted) return false;
    if (item.capabilities && project)
      return item.capabilities.some((code) => capabilities.includes(code));
    return true;
  });
  if (isStaffRole(user?.role)) items.push(STAFF_NAV_ITEM);
  return items;
}

/** "ADMIN" shows as Admin; no role: none, and the caller shows the default name. */
export function roleLabel(role: string | null | undefined): string | null {
  if (!role) return null;
  return role.charAt(0).toUpperCase() + role.slice(1).toLowerCase();
}
