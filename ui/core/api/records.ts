// Record types of the community web API, shared by the interface and the local stand-in (devapi/),
// which imports this file by relative path: a field renamed here breaks both builds.
// Types only: no runtime code may live here, because devapi runs it under Node without the ui build.
//
// Wire conventions: camelCase fields; date-times as ISO 8601 texts; money in whole minor units with a
// lower-case currency code. Optional values may be null or absent and mean the same thing, hence `?: T | null`.
// Code sets that the interface must show verbatim when unknown are typed as open texts, with the known
// codes listed beside them.

/** An ISO 8601 date-time text. */
export type IsoDateTime = string;

/** The body of every error reply. */
export interface ErrorBody {
  message: string | string[];
}

// ---------------------------------------------------------------------------------------------------------
// Accounts

export type Locale = "fr" | "en";
export type WhitelistStatus = "accepted" | "pending" | "refused" | "none";
export type StaffRole = "STAFF" | "MODERATOR" | "ADMIN" | "SUPERADMIN";
/** Known role codes; `role` fields stay open texts and are compared after upper-casing. */
export type KnownRole = "PLAYER" | StaffRole;

export interface BanRecord {
  reason?: string | null;
  issuedBy: string;
  /** Absent or null for a permanent ban. */
  expiresAt?: IsoDateTime | null;
}

export interface UserRecord {
  id: string;
  username: string;
  email: string;
  role: string;
  discordId?: string | null;
  discordUsername?: string | null;
  discordAvatar?: string | null;
  steamId?: string | null;
  steamUsername?: string | null;
  whitelistStatus: WhitelistStatus;
  whitelistReviewNote?: string | null;
  ban?: BanRecord | null;
  hasContestedBan: boolean;
  locale?: Locale | null;
}

export interface LoginRequest {
  email: string;
  password: string;
}

export interface RegisterRequest {
  username: string;
  email: string;
  password: string;
}

/** Reply of POST "/auth/login" and POST "/auth/register". */
export interface AuthReply {
  token: string;
  user: UserRecord;
}

export interface LocaleUpdateRequest {
  locale: Locale;
}

export interface VerifyEmailRequest {
  otp: string;
}

export interface ForgotPasswordRequest {
  email: string;
}

export interface VerifyResetOtpRequest {
  email: string;
  otp: string;
}

export interface VerifyResetOtpReply {
  resetToken: string;
}

export interface ResetPasswordRequest {
  resetToken: string;
  newPassword: string;
}

export interface HeartbeatRequest {
  launcherVersion: string | null;
}

/** Success reply of the writes whose reply the interface does not read. */
export interface OkReply {
  ok: true;
}

/** Activity codes with a catalogue label; any other code shows the fallback label. */
export type KnownActivityCode =
  | "USER_BANNED"
  | "USER_UNBANNED"
  | "USER_WARNING_ADDED"
  | "USER_WARNING_REMOVED"
  | "USER_ROLE_UPDATED"
  | "USER_PROFILE_UPDATED"
  | "USER_PASSWORD_RESET_EMAIL_SENT"
  | "USER_PASSWORD_CHANGED_BY_STAFF"
  | "USER_PASSWORD_CHANGED"
  | "USER_DISCORD_UNLINKED"
  | "USER_STEAM_UNLINKED"
  | "WHITELIST_ACCEPTED"
  | "WHITELIST_REFUSED"
  | "WHITELIST_REVOKED"
  | "WHITELIST_SUBMITTED"
  | "WHITELIST_UPDATED"
  | "SHOP_CREDITS_GRANTED"
  | "SHOP_CREDITS_PURCHASED"
  | "SHOP_CREDITS_GIFTED"
  | "SHOP_PRODUCT_GRANTED"
  | "SHOP_ORDER_REFUNDED"
  | "SHOP_GIFT_CARD_CREATED"
  | "GIFT_CARD_REDEEMED"
  | "SITE_ANNOUNCEMENT_UPDATED"
  | "SITE_MAINTENANCE_UPDATED"
  | "FORCE_UPDATE_ENABLED"
  | "FORCE_UPDATE_DISABLED"
  | "PATCH_NOTE_CREATED"
  | "PATCH_NOTE_UPDATED"
  | "PATCH_NOTE_DELETED"
  | "UPDATE_RELEASE_PUBLISHED"
  | "TICKET_CREATED"
  | "TICKET_UPDATED"
  | "TICKET_CLOSED"
  | "TICKET_REOPENED"
  | "TICKET_COMMENT_ADDED";

export interface SanctionWarning {
  id: string;
  reason: string;
  issuedBy: string;
  createdAt: IsoDateTime;
}

export interface ActivityEvent {
  id: string;
  action: string;
  message: string;
  createdAt: IsoDateTime;
}

/** Reply of GET "/auth/me/sanctions". Missing lists count as empty; a missing `activeBan` means no ban. */
export interface SanctionsRecord {
  whitelistStatus: WhitelistStatus;
  activeBan?: BanRecord | null;
  warnings?: SanctionWarning[] | null;
  events?: ActivityEvent[] | null;
}

// ---------------------------------------------------------------------------------------------------------
// Notifications and the user event stream ("/notifications/events")

export interface NotificationRecord {
  id: string;
  /** Notification type code, as carried by the user stream's "notification" events. */
  type?: string | null;
  title: string;
  message: string;
  createdAt: IsoDateTime;
  /** Null while unread. */
  readAt?: IsoDateTime | null;
}

/** Reply of GET "/notifications". */
export interface NotificationList {
  unread: number;
  items: NotificationRecord[];
}

/** Types of "notification" and "permissions" events that the interface acts on. */
export type KnownNotificationType =
  | "WHITELIST_ACCEPTED"
  | "WHITELIST_REFUSED"
  | "WHITELIST_REVOKED"
  | "USER_ROLE_UPDATED"
  | "SHOP_CREDITS_GRANTED"
  | "SHOP_CREDITS_PURCHASED"
  | "SHOP_CREDITS_GIFTED"
  | "GIFT_CARD_REDEEMED";

/** Data of a "permissions" event. */
export interface PermissionsEventData {
  type?: string | null;
  role?: string | null;
}

/** Data of a "site" event: which part of the site state changed. */
export interface SiteEventData {
  type?: string | null;
}

/** Event names of the user stream and their data. */
export interface UserStreamEvents {
  notification: NotificationRecord;
  permissions: PermissionsEventData;
  site: SiteEventData;
}

// ---------------------------------------------------------------------------------------------------------
// Site state, servers, queue

export interface MaintenanceState {
  enabled: boolean;
  title?: string | null;
  message?: string | null;
}

export interface ForceUpdateState {
  enabled: boolean;
  minVersion?: string | null;
  message?: string | null;
}

export interface AnnouncementState {
  title?: string | null;
  message?: string | null;
}

/** Reply of GET "/site/state"; every part optional. */
export interface SiteState {
  maintenance?: MaintenanceState | null;
  forceUpdate?: ForceUpdateState | null;
  announcement?: AnnouncementState | null;
}

/** Reply of GET "/servers/status". */
export interface ServerStatus {
  online: boolean;
  players: number;
  maxPlayers: number;
  ping: number;
  host?: string | null;
  port?: number | null;
}

/** Reply of GET "/assets/manifest". */
export interface AssetManifest {
  needsUpdate: boolean;
}

/** Queue statuses the server sends; the interface adds "LAUNCHING" of its own. */
export type QueueStatus = "IDLE" | "WAITING" | "READY";

export interface QueueFastPass {
  productName: string;
  expiresAt: IsoDateTime;
}

/** Reply of "/queue/join" and "/queue/status", and the data of every "queue" stream event. */
export interface QueueRecord {
  inQueue: boolean;
  status: QueueStatus;
  serverId?: string | null;
  /** 1 = next. */
  position?: number | null;
  waitingCount?: number | null;
  priority?: boolean | null;
  /** Present once the server admits the player. */
  launchToken?: string | null;
  readyExpiresAt?: IsoDateTime | null;
  fastPass?: QueueFastPass | null;
}

/** Event names of the queue stream ("/queue/stream?token=…&serverId=…") and their data. */
export interface QueueStreamEvents {
  queue: QueueRecord;
}

// ---------------------------------------------------------------------------------------------------------
// Projects, patch notes, rules

export type KnownProjectCapability =
  "GAME_SERVERS" | "WHITELIST" | "RECRUITMENT" | "RULES" | "PATCH_NOTES";

/** Placement overrides of one hub promo card; absent fields take the hub's defaults. */
export interface CardLayout {
  width?: number | null;
  height?: number | null;
  imageWidth?: number | null;
  imageHeight?: number | null;
  imageOffsetX?: number | null;
  imageOffsetY?: number | null;
  textOffsetX?: number | null;
  textOffsetY?: number | null;
  textWidth?: number | null;
  offsetX?: number | null;
  offsetY?: number | null;
  order?: number | null;
}

export interface ProjectCardsLayout {
  patch?: CardLayout | null;
  recruitment?: CardLayout | null;
  community?: CardLayout | null;
}

/** One entry of GET "/projects/published". */
export interface ProjectRecord {
  id: string;
  name: string;
  icon: string;
  description?: string | null;
  capabilities: string[];
  defaultGameServerId?: string | null;
  /** The signed-in user's status for this project; absent: the User record's status applies. */
  whitelistStatus?: WhitelistStatus | null;
  launcherTitle?: string | null;
  launcherDescription?: string | null;
  launcherHeroImageUrl?: string | null;
  launcherCardsLayout?: ProjectCardsLayout | null;
  launcherPatchTitle?: string | null;
  launcherPatchSubtitle?: string | null;
  launcherPatchImageUrl?: string | null;
  launcherRecruitmentTitle?: string | null;
  launcherRecruitmentSubtitle?: string | null;
  launcherRecruitmentImageUrl?: string | null;
  launcherCommunityTitle?: string | null;
  launcherCommunitySubtitle?: string | null;
  launcherCommunityImageUrl?: string | null;
}

/** Reply of GET "/projects/launcher-active". */
export interface LauncherActiveProject {
  projectId: string | null;
}

/** Body of PATCH "/projects/launcher-active". */
export interface LauncherActiveRequest {
  projectId: string;
}

/** One entry of GET "/patchnotes?projectId=…", newest first. */
export interface PatchNote {
  id: string;
  version: string;
  title: string;
  /** Light markup. */
  content: string;
  pinned: boolean;
  createdAt: IsoDateTime;
}

export interface RulesSection {
  title: string;
  /** Light markup. */
  content: string;
}

/** Reply of GET "/rules?projectId=…": sections, or one text. */
export interface RulesDocument {
  categories?: RulesSection[] | null;
  content?: string | null;
}

// ---------------------------------------------------------------------------------------------------------
// Recruitment

/** One entry of GET "/recruitment/types". */
export interface RecruitmentType {
  id: string;
  name?: string | null;
  /** "GRANT_WHITELIST" marks the Whitelist type. */
  effectOnAccept: string;
  requiresSession: boolean;
}

/** One entry of GET "/recruitment/types/{id}/categories". */
export interface RecruitmentCategory {
  id: string;
  name: string;
  icon: string;
  /** "#" and six hexadecimal digits. */
  color: string;
  description?: string | null;
  open: boolean;
}

export type KnownFormFieldType =
  "SHORT_TEXT" | "LONG_TEXT" | "NUMBER" | "BOOLEAN" | "SINGLE_CHOICE" | "MULTI_CHOICE" | "FILE";

export interface FormFieldOption {
  value: string;
  label: string;
}

/** One entry of GET "/recruitment/types/{id}/form". */
export interface FormField {
  id: string;
  label: string;
  helpText?: string | null;
  fieldType: string;
  required: boolean;
  sortOrder: number;
  /** Null: a general question for every track. */
  categoryId: string | null;
  options?: FormFieldOption[] | null;
}

export interface Answer {
  fieldId: string;
  valueText?: string | null;
  valueChoices?: string[] | null;
  valueBoolean?: boolean | null;
  valueNumber?: number | null;
  valueFileUrl?: string | null;
}

export type ApplicationStatus =
  | "DRAFT"
  | "SUBMITTED"
  | "IN_REVIEW"
  | "CHANGES_REQUESTED"
  | "WRITTEN_VALIDATED"
  | "WRITTEN_REFUSED"
  | "ACCEPTED"
  | "REFUSED"
  | "WITHDRAWN"
  | "TRANSFERRED";

/** One entry of GET "/recruitment/applications/me"; also the reply of the application writes. */
export interface ApplicationRecord {
  id: string;
  typeId: string;
  categoryId: string | null;
  status: ApplicationStatus;
  answers: Answer[];
  /** The staff's message: requested changes or the reason for a refusal. */
  playerMessage?: string | null;
  /** Before this moment the player may not resubmit or start anew. */
  reapplyAt?: IsoDateTime | null;
  createdAt: IsoDateTime;
}

/** Body of POST "/recruitment/applications". */
export interface CreateApplicationRequest {
  typeId: string;
  categoryId?: string;
}

/** Body of PATCH "/recruitment/applications/{id}". */
export interface UpdateApplicationRequest {
  answers: Answer[];
}

export interface SessionCategorySlots {
  categoryId?: string | null;
  name?: string | null;
  confirmedCount: number;
  maxSlots: number;
}

/** One entry of GET "/recruitment/sessions/eligible?projectId=…". */
export interface RecruitmentSession {
  id: string;
  name: string;
  description?: string | null;
  startsAt: IsoDateTime;
  endsAt: IsoDateTime;
  /** Absent: the capacity is the sum of the categories' `maxSlots`. */
  maxSlots?: number | null;
  categories: SessionCategorySlots[];
}

export type KnownParticipationStatus =
  "WAITLISTED" | "CONFIRMED" | "PRESENT" | "IN_WAITING_ROOM" | "INTERVIEW_IN_PROGRESS";

export interface ParticipationRecord {
  status: string;
  waitlistPosition?: number | null;
}

/** Reply of GET "/recruitment/sessions/{id}/my-participation": null when the player is not registered. */
export type MyParticipationReply = ParticipationRecord | null;

// ---------------------------------------------------------------------------------------------------------
// Shop

export type ProductType = "CREDIT_PACK" | "GIFT_CARD" | "FAST_PASS";
export type ProductAccent = "gold" | "orange" | "violet" | "blue";

export interface ProductMetadata {
  /** A number or numeric text. */
  tier?: number | string | null;
  accent?: ProductAccent | null;
  badge?: string | null;
  durationShort?: string | null;
  durationLabel?: string | null;
  duration?: string | null;
}

export interface ShopProduct {
  id: string;
  type: ProductType;
  /** Fast Passes' names begin with "Fast Pass". */
  name: string;
  description?: string | null;
  creditAmount: number;
  priceCents: number;
  /** Lower-case ISO 4217 code; "eur" when absent. */
  currency?: string | null;
  duration?: string | null;
  metadata?: ProductMetadata | null;
}

/** Reply of GET "/shop/catalog"; an absent list counts as empty. */
export interface ShopCatalog {
  creditPacks?: ShopProduct[] | null;
  giftCards?: ShopProduct[] | null;
  fastPasses?: ShopProduct[] | null;
}

export interface CartItem {
  id: string;
  quantity: number;
  product: ShopProduct;
  recipientUserId?: string | null;
  recipientName?: string | null;
}

export interface ShopCart {
  items?: CartItem[] | null;
  /** The server's total; the interface never adds lines up itself. */
  totalCents: number;
  currency: string;
}

export type KnownOrderStatus = "PENDING_PAYMENT" | "PAID" | "FULFILLED" | "REFUNDED";

export interface OrderItem {
  id: string;
  snapshotName: string;
  quantity: number;
  unitPriceCents: number;
}

export interface ShopOrder {
  id: string;
  createdAt: IsoDateTime;
  status: string;
  items: OrderItem[];
  totalCents: number;
  currency: string;
}

export type KnownGiftCardStatus = "ACTIVE" | "REDEEMED" | "EXPIRED";

export interface OwnedGiftCard {
  id: string;
  code: string;
  createdAt: IsoDateTime;
  status: string;
  initialCredits: number;
  remainingCredits: number;
  message?: string | null;
}

/** Reply of GET "/shop/me" and of POST "/shop/gift-cards/redeem". */
export interface ShopOverview {
  creditBalance: number;
  cart?: ShopCart | null;
  orders?: ShopOrder[] | null;
  giftCards?: OwnedGiftCard[] | null;
}

/** Body of POST "/shop/cart/items"; the recipient fields only for a gift. */
export interface AddCartItemRequest {
  productId: string;
  quantity: number;
  recipientUserId?: string;
  recipientName?: string;
}

/** Body of PATCH "/shop/cart/items/{id}". */
export interface UpdateCartItemRequest {
  quantity: number;
}

/** One entry of GET "/shop/players/search?q=…". */
export interface PlayerSearchResult {
  id: string;
  username: string;
}

/** Reply of POST "/shop/checkout/session". */
export interface CheckoutSession {
  url?: string | null;
  orderId?: string | null;
}

/** Body of POST "/shop/gift-cards/redeem". */
export interface RedeemGiftCardRequest {
  code: string;
}

// ---------------------------------------------------------------------------------------------------------
// Tickets

export type KnownTicketType = "FREEKILL" | "BUG" | "STAFF_CONTACT" | "PLAYER_REPORT" | "OTHER";
export type KnownTicketStatus = "OPEN" | "PENDING" | "CLOSED" | "REFUSED";

export interface TicketCommentAuthor {
  id: string;
  username: string;
  role: string;
}

export interface TicketComment {
  id: string;
  ticketId: string;
  authorId: string;
  author?: TicketCommentAuthor | null;
  /** May be empty when only files were sent. */
  content: string;
  /** Server paths ("/uploads/tickets/…") or absolute URLs. */
  files: string[];
  internal: boolean;
  createdAt: IsoDateTime;
}

/** One entry of GET "/tickets/mine?projectId=…", and the reply of GET "/tickets/{id}?projectId=…". */
export interface Ticket {
  id: string;
  type: string;
  status: string;
  title?: string | null;
  description: string;
  files: string[];
  /** Oldest first. */
  comments: TicketComment[];
  createdAt: IsoDateTime;
  updatedAt?: IsoDateTime | null;
}

/** Data of a ticket stream "status" event. */
export interface TicketStatusEventData {
  status: string;
  updatedAt?: IsoDateTime | null;
}

/** Event names of the ticket stream ("/tickets/{id}/events?projectId=…") and their data. */
export interface TicketStreamEvents {
  comment: TicketComment;
  status: TicketStatusEventData;
}
