// Accounts: sign-in, registration, e-mail verification, password reset, language, heartbeat, sanctions, ban appeal.
import type { FastifyInstance } from "fastify";
import type {
  AuthReply,
  OkReply,
  SanctionsRecord,
  UserRecord,
  VerifyResetOtpReply,
} from "../../../ui/core/api/records.ts";
import { isoNow, requireAccount, type Context } from "../context.ts";
import { Checker, fail, isEmail } from "../http.ts";
import { hashPassword, newCode, newId, newToken, sameText, verifyPassword } from "../secrets.ts";
import type { Account, PendingCode } from "../state/accounts.ts";

const CODE_LIFETIME_MS = 10 * 60 * 1000;
const RESET_TOKEN_LIFETIME_MS = 15 * 60 * 1000;
/** Wrong guesses a six-digit code survives; beyond that it is void and a new one must be asked for. */
const CODE_ATTEMPTS = 5;
const OK: OkReply = { ok: true };

export function registerAuthRoutes(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.post("/auth/login", async (req): Promise<AuthReply> => {
    const check = new Checker(req.body);
    const email = check.text("email", { required: true, max: 254 });
    const password = check.text("password", { required: true, max: 200 });
    check.done();
    const account = state.accountByEmail(email as string);
    // One answer for an unknown address and a wrong password, so sign-in reveals no accounts.
    if (!account || !verifyPassword(password as string, account.passwordHash)) {
      throw fail(401, "Identifiants incorrects.", "Incorrect credentials.");
    }
    return { token: state.issueToken(account.id), user: state.userRecord(account) };
  });

  app.post("/auth/register", async (req, reply): Promise<AuthReply> => {
    const check = new Checker(req.body);
    const username = check.text("username", { required: true, trim: true, min: 3, max: 24 });
    const email = check.text("email", { required: true, trim: true, max: 254 });
    const password = check.text("password", { required: true, min: 8, max: 200 });
    if (email !== undefined && !isEmail(email))
      check.problem("Adresse email invalide.", "Invalid email address.");
    if (username !== undefined && !/^[\p{L}\p{N}_.-]+$/u.test(username)) {
      check.problem(
        "Le pseudo ne peut contenir que des lettres, des chiffres, « _ », « . » et « - ».",
        'The username may hold only letters, digits, "_", "." and "-".',
      );
    }
    check.done();
    if (state.accountByEmail(email as string)) {
      throw fail(
        409,
        "Un compte existe déjà avec cette adresse email.",
        "An account already exists with this email address.",
      );
    }
    const taken = [...state.accounts.values()].some(
      (a) => a.username.toLowerCase() === (username as string).toLowerCase(),
    );
    if (taken) throw fail(409, "Ce pseudo est déjà pris.", "This username is already taken.");

    const account: Account = {
      id: newId("usr"),
      username: username as string,
      email: email as string,
      passwordHash: hashPassword(password as string),
      role: "PLAYER",
      discordId: null,
      discordUsername: null,
      discordAvatar: null,
      steamId: null,
      steamUsername: null,
      whitelistStatus: "none",
      whitelistReviewNote: null,
      ban: null,
      hasContestedBan: false,
      locale: null,
      emailVerified: false,
      creditBalance: 0,
      activeProjectId: null,
      warnings: [],
      events: [],
      fastPass: null,
      launcherVersion: null,
      lastHeartbeatAt: null,
    };
    state.accounts.set(account.id, account);
    ctx.print(`[devapi] compte créé : ${account.email} (${account.id})`);
    reply.code(201);
    return { token: state.issueToken(account.id), user: state.userRecord(account) };
  });

  app.get("/auth/me", async (req): Promise<UserRecord> =>
    state.userRecord(requireAccount(ctx, req)),
  );

  app.patch("/auth/me/locale", async (req): Promise<UserRecord> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.body);
    const locale = check.oneOf("locale", ["fr", "en"] as const, { required: true });
    check.done();
    account.locale = locale as "fr" | "en";
    return state.userRecord(account);
  });

  app.post("/auth/send-verification", async (req): Promise<OkReply> => {
    const account = requireAccount(ctx, req);
    if (account.emailVerified)
      throw fail(409, "Adresse email déjà vérifiée.", "Email address already verified.");
    issueCode(ctx, state.verificationCodes, account, "verification");
    return OK;
  });

  app.post("/auth/verify-email", async (req): Promise<OkReply> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.body);
    const otp = check.text("otp", { required: true, trim: true, max: 6 });
    check.done();
    if (account.emailVerified) return OK;
    consumeCode(state.verificationCodes, account.id, otp as string, state.now());
    account.emailVerified = true;
    state.activity(account.id, "USER_PROFILE_UPDATED", "Adresse email vérifiée.");
    return OK;
  });

  app.post("/auth/forgot-password", async (req): Promise<OkReply> => {
    const check = new Checker(req.body);
    const email = check.text("email", { required: true, trim: true, max: 254 });
    if (email !== undefined && !isEmail(email))
      check.problem("Adresse email invalide.", "Invalid email address.");
    check.done();
    const account = state.accountByEmail(email as string);
    // The reply is the same whether or not the address has an account.
    if (account) {
      issueCode(ctx, state.resetCodes, account, "reset");
      state.activity(
        account.id,
        "USER_PASSWORD_RESET_EMAIL_SENT",
        "Code de réinitialisation envoyé.",
      );
    } else {
      ctx.print(`[devapi] mot de passe oublié pour une adresse inconnue : ${email}`);
    }
    return OK;
  });

  app.post("/auth/verify-reset-otp", async (req): Promise<VerifyResetOtpReply> => {
    const check = new Checker(req.body);
    const email = check.text("email", { required: true, trim: true, max: 254 });
    const otp = check.text("otp", { required: true, trim: true, max: 6 });
    check.done();
    const account = state.accountByEmail(email as string);
    if (!account) throw invalidCode();
    consumeCode(state.resetCodes, account.id, otp as string, state.now());
    const resetToken = newToken();
    state.resetTokens.set(resetToken, {
      userId: account.id,
      expiresAt: state.now() + RESET_TOKEN_LIFETIME_MS,
    });
    return { resetToken };
  });

  app.post("/auth/reset-password", async (req): Promise<OkReply> => {
    const check = new Checker(req.body);
    const resetToken = check.text("resetToken", { required: true, max: 200 });
    const newPassword = check.text("newPassword", { required: true, min: 8, max: 200 });
    check.done();
    const entry = state.resetTokens.get(resetToken as string);
    state.resetTokens.delete(resetToken as string);
    const account =
      entry && entry.expiresAt > state.now() ? state.accounts.get(entry.userId) : undefined;
    if (!account)
      throw fail(400, "Session expirée, recommencez.", "Session expired, please try again.");
    account.passwordHash = hashPassword(newPassword as string);
    // A new password ends every session opened with the old one.
    state.revokeTokens(account.id);
    state.activity(account.id, "USER_PASSWORD_CHANGED", "Mot de passe modifié.");
    ctx.print(`[devapi] mot de passe réinitialisé : ${account.email}`);
    return OK;
  });

  app.post("/auth/heartbeat", async (req): Promise<OkReply> => {
    const account = requireAccount(ctx, req);
    const check = new Checker(req.body);
    const launcherVersion = check.text("launcherVersion", { max: 64 });
    check.done();
    account.launcherVersion = launcherVersion ?? null;
    account.lastHeartbeatAt = isoNow(ctx);
    return OK;
  });

  app.get("/auth/me/sanctions", async (req): Promise<SanctionsRecord> => {
    const account = requireAccount(ctx, req);
    return {
      whitelistStatus: account.whitelistStatus,
      activeBan: state.activeBan(account),
      warnings: account.warnings,
      events: account.events.slice(0, 20),
    };
  });

  app.post("/auth/contest-ban", async (req): Promise<OkReply> => {
    const account = requireAccount(ctx, req);
    const ban = state.activeBan(account);
    if (!ban) throw fail(409, "Aucun ban actif à contester.", "No active ban to appeal.");
    if (account.hasContestedBan)
      throw fail(409, "Ce ban a déjà été contesté.", "This ban has already been appealed.");
    account.hasContestedBan = true;
    const project = state.projects[0];
    if (project) {
      const id = newId("tkt");
      const now = isoNow(ctx);
      state.tickets.set(id, {
        ownerId: account.id,
        projectId: project.id,
        ticket: {
          id,
          type: "STAFF_CONTACT",
          status: "OPEN",
          title: "Contestation de ban",
          description: `Contestation du ban${ban.reason ? ` « ${ban.reason} »` : ""} émis par ${ban.issuedBy}.`,
          files: [],
          comments: [],
          createdAt: now,
          updatedAt: now,
        },
      });
    }
    ctx.print(`[devapi] ban contesté par ${account.email}`);
    return OK;
  });
}

function issueCode(
  ctx: Context,
  store: Map<string, PendingCode>,
  account: Account,
  kind: "verification" | "reset",
): void {
  const code = newCode();
  const now = ctx.state.now();
  store.set(account.id, { code, expiresAt: now + CODE_LIFETIME_MS, attempts: 0 });
  ctx.state.issuedCodes.unshift({
    kind,
    email: account.email,
    code,
    issuedAt: new Date(now).toISOString(),
    expiresAt: new Date(now + CODE_LIFETIME_MS).toISOString(),
  });
  ctx.state.issuedCodes.length = Math.min(ctx.state.issuedCodes.length, 50);
  const label =
    kind === "verification" ? "vérification e-mail" : "réinitialisation du mot de passe";
  ctx.print(`[devapi] code de ${label} pour ${account.email} : ${code}`);
}

function invalidCode() {
  return fail(400, "Code invalide ou expiré.", "Invalid or expired code.");
}

/** Accepts the pending code once; wrong guesses count against it and past the limit void it. */
function consumeCode(
  store: Map<string, PendingCode>,
  userId: string,
  otp: string,
  now: number,
): void {
  const pending = store.get(userId);
  if (!pending || pending.expiresAt <= now) {
    store.delete(userId);
    throw invalidCode();
  }
  if (!sameText(otp, pending.code)) {
    pending.attempts += 1;
    if (pending.attempts >= CODE_ATTEMPTS) {
      store.delete(userId);
      throw fail(
        429,
        "Trop de tentatives : demandez un nouveau code.",
        "Too many attempts: ask for a new code.",
      );
    }
    throw invalidCode();
  }
  store.delete(userId);
}
