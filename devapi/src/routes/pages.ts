// Pages opened in the system browser: the community site, the hosted payment page, and the Discord and
// Steam linking pages. Each browser flow ends on the launcher's deep link.
import { randomInt } from "node:crypto";
import type { FastifyInstance, FastifyReply } from "fastify";
import type { Context } from "../context.ts";
import { deepLinkPage, escapeHtml, page } from "../html.ts";
import { cancelCheckout, payCheckout } from "../shop.ts";

export const DEEP_LINK_SCHEME = "tarnwick";

function html(reply: FastifyReply, body: string, status = 200): FastifyReply {
  return reply
    .code(status)
    .header("content-type", "text/html; charset=utf-8")
    .header("cache-control", "no-store")
    .send(body);
}

function checkoutNotFound(reply: FastifyReply): FastifyReply {
  return html(reply, page("Paiement introuvable", "<h1>Session de paiement introuvable</h1>"), 404);
}

function formField(body: unknown, name: string): string {
  const value =
    body && typeof body === "object" ? (body as Record<string, unknown>)[name] : undefined;
  return typeof value === "string" ? value : "";
}

function euros(cents: number, currency: string): string {
  return new Intl.NumberFormat("fr-FR", {
    style: "currency",
    currency: currency.toUpperCase(),
  }).format(cents / 100);
}

/** Site pages at the server's root. */
export function registerSitePages(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  app.get("/", async (_req, reply) =>
    html(
      reply,
      page(
        "Tarnwick",
        `<h1>Tarnwick — site communautaire (local)</h1>
<p>Serveur de développement du launcher. L'API est sous <code>/api</code>.</p>
<ul><li><a href="/cgu">CGU</a></li><li><a href="/privacy">Politique de confidentialité</a></li>
<li><a href="/reset-password">Réinitialiser le mot de passe</a></li><li><a href="/panel/admin/">Panneau d'administration</a></li>
<li><a href="/__dev/">Surface de contrôle</a></li></ul>`,
      ),
    ),
  );

  app.get("/cgu", async (_req, reply) =>
    html(
      reply,
      page(
        "CGU — Tarnwick",
        `<h1>Conditions générales d'utilisation</h1>
<p>En utilisant le launcher et les serveurs de Tarnwick, vous acceptez le règlement de la communauté et
les présentes conditions. Le launcher collecte un identifiant matériel à des fins de sécurité (lutte contre la triche et les contournements de ban).</p>
<h2>Comptes</h2><p>Un compte par personne. Le partage de compte est interdit.</p>
<h2>Boutique</h2><p>Les Quillets n'ont aucune valeur monétaire hors de la communauté et ne sont pas remboursables une fois utilisés.</p>`,
      ),
    ),
  );

  app.get("/privacy", async (_req, reply) =>
    html(
      reply,
      page(
        "Confidentialité — Tarnwick",
        `<h1>Politique de confidentialité</h1>
<p>Nous conservons votre adresse email, vos identifiants Discord et Steam liés, l'historique de vos tickets,
candidatures et commandes, ainsi qu'un identifiant matériel. Ces données servent uniquement au fonctionnement de la communauté.</p>
<p>Pour toute demande d'accès ou de suppression, ouvrez un ticket « Contacter le staff ».</p>`,
      ),
    ),
  );

  app.get("/reset-password", async (_req, reply) =>
    html(
      reply,
      page(
        "Mot de passe — Tarnwick",
        `<h1>Réinitialiser le mot de passe</h1>
<p id="status">Recevez un code à 6 chiffres par email (en local : affiché dans la console du serveur).</p>
<form id="ask"><label>Adresse email<input name="email" type="email" required></label>
<div class="row"><button class="primary">Envoyer le code</button></div></form>
<form id="change" hidden><label>Code<input name="otp" inputmode="numeric" maxlength="6" required></label>
<label>Nouveau mot de passe (8 caractères minimum)<input name="newPassword" type="password" minlength="8" required></label>
<div class="row"><button class="primary">Changer le mot de passe</button></div></form>
<script>
const status = document.getElementById("status");
let email = "";
async function call(path, body) {
  const res = await fetch("/api" + path, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
  const data = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error([].concat(data.message || "Erreur").join(" "));
  return data;
}
document.getElementById("ask").addEventListener("submit", async (e) => {
  e.preventDefault(); email = new FormData(e.target).get("email");
  try { await call("/auth/forgot-password", { email }); status.textContent = "Code envoyé à " + email + ".";
        e.target.hidden = true; document.getElementById("change").hidden = false; }
  catch (err) { status.textContent = err.message; }
});
document.getElementById("change").addEventListener("submit", async (e) => {
  e.preventDefault(); const f = new FormData(e.target);
  try { const { resetToken } = await call("/auth/verify-reset-otp", { email, otp: f.get("otp") });
        await call("/auth/reset-password", { resetToken, newPassword: f.get("newPassword") });
        status.textContent = "Mot de passe modifié. Vous pouvez vous connecter dans le launcher."; e.target.hidden = true; }
  catch (err) { status.textContent = err.message; }
});
</script>`,
      ),
    ),
  );

  app.get("/panel/admin/", async (_req, reply) =>
    html(
      reply,
      page(
        "Administration — Tarnwick",
        `<h1>Panneau d'administration</h1>
<p>Membres, tickets, recrutement, communications, paiements, permissions et mises à jour se gèrent ici sur le vrai site.</p>
<p>En local, le rôle du staff se joue depuis la <a href="/__dev/">surface de contrôle</a>.</p>`,
      ),
    ),
  );

  // The hosted payment page: Pay and Cancel mark the order, then send the browser back to the launcher.
  app.get<{ Params: { id: string } }>("/checkout/:id", async (req, reply) => {
    const checkout = state.checkouts.get(req.params.id);
    const entry = checkout ? state.orders.get(checkout.orderId) : undefined;
    if (!checkout || !entry) return checkoutNotFound(reply);
    if (checkout.status !== "open") {
      const link =
        checkout.status === "paid"
          ? successLink(checkout.id)
          : `${DEEP_LINK_SCHEME}://boutique/cancel`;
      return html(
        reply,
        deepLinkPage(
          checkout.status === "paid" ? "Paiement déjà effectué" : "Paiement annulé",
          "Cette session de paiement est terminée.",
          link,
          checkout.status === "paid",
        ),
      );
    }
    const { order } = entry;
    const rows = order.items
      .map(
        (item) =>
          `<tr><td>${escapeHtml(item.snapshotName)} × ${item.quantity}</td><td class="n">${euros(item.unitPriceCents * item.quantity, order.currency)}</td></tr>`,
      )
      .join("");
    const id = escapeHtml(checkout.id);
    return html(
      reply,
      page(
        "Paiement — Tarnwick",
        `<span class="badge">Mode test</span>
<h1>Paiement de votre commande</h1>
<p>Commande ${escapeHtml(order.id)}</p>
<table><tbody>${rows}</tbody><tfoot><tr><td>Total</td><td class="n">${euros(order.totalCents, order.currency)}</td></tr></tfoot></table>
<div class="row">
<form method="post" action="/checkout/${id}/pay"><button class="primary" type="submit">Payer ${euros(order.totalCents, order.currency)}</button></form>
<form method="post" action="/checkout/${id}/cancel"><button class="secondary" type="submit">Annuler</button></form>
</div>`,
      ),
    );
  });

  app.post<{ Params: { id: string } }>("/checkout/:id/pay", async (req, reply) => {
    const checkout = state.checkouts.get(req.params.id);
    if (!checkout) return checkoutNotFound(reply);
    if (checkout.status === "cancelled") {
      return html(
        reply,
        deepLinkPage(
          "Paiement annulé",
          "Cette session a été annulée ; relancez le paiement depuis le launcher.",
          `${DEEP_LINK_SCHEME}://boutique/cancel`,
          false,
        ),
        409,
      );
    }
    if (payCheckout(state, checkout)) ctx.print(`[devapi] commande ${checkout.orderId} payée`);
    return html(
      reply,
      deepLinkPage(
        "Paiement réussi",
        "Votre commande est payée. Retour au launcher…",
        successLink(checkout.id),
        true,
      ),
    );
  });

  app.post<{ Params: { id: string } }>("/checkout/:id/cancel", async (req, reply) => {
    const checkout = state.checkouts.get(req.params.id);
    if (!checkout) return checkoutNotFound(reply);
    if (checkout.status === "paid") {
      return html(
        reply,
        deepLinkPage(
          "Paiement déjà effectué",
          "Cette commande est déjà payée.",
          successLink(checkout.id),
          true,
        ),
        409,
      );
    }
    if (cancelCheckout(state, checkout)) ctx.print(`[devapi] paiement ${checkout.id} annulé`);
    return html(
      reply,
      deepLinkPage(
        "Paiement annulé",
        "Aucun paiement n'a été effectué. Retour au launcher…",
        `${DEEP_LINK_SCHEME}://boutique/cancel`,
        false,
      ),
    );
  });
}

function successLink(sessionId: string): string {
  return `${DEEP_LINK_SCHEME}://boutique/success?session_id=${encodeURIComponent(sessionId)}`;
}

type Service = "discord" | "steam";
const SERVICE_NAME: Record<Service, string> = { discord: "Discord", steam: "Steam" };

/** The outside sign-in pages, under /api like the links the launcher opens. */
export function registerLinkingPages(app: FastifyInstance, ctx: Context): void {
  const { state } = ctx;

  for (const service of ["discord", "steam"] as const) {
    const name = SERVICE_NAME[service];
    const back = (status: string) => `${DEEP_LINK_SCHEME}://linking/${service}?status=${status}`;
    // Steam is linked only once Discord is.
    const discordFirst = (reply: FastifyReply) =>
      html(
        reply,
        deepLinkPage(
          "Discord d'abord",
          "Liez votre compte Discord avant Steam.",
          back("discord_required"),
          false,
        ),
        409,
      );

    app.get<{ Querystring: { state?: string } }>(`/auth/${service}`, async (req, reply) => {
      const account =
        typeof req.query.state === "string" ? state.accounts.get(req.query.state) : undefined;
      if (!account) {
        return html(
          reply,
          deepLinkPage(
            "Lien invalide",
            `Impossible d'identifier le compte à lier à ${name}.`,
            back("error"),
            false,
          ),
          400,
        );
      }
      if (service === "steam" && !account.discordId) return discordFirst(reply);
      const suggested = service === "discord" ? account.username.toLowerCase() : account.username;
      return html(
        reply,
        page(
          `${name} — autorisation`,
          `<span class="badge">${name} (simulé)</span>
<h1>Lier ${escapeHtml(name)} au compte ${escapeHtml(account.username)}</h1>
<p>Tarnwick demande l'accès à votre identifiant${service === "discord" ? ", votre pseudo et votre avatar" : " et votre nom de profil"}.</p>
<form method="post" action="/api/auth/${service}/callback">
<input type="hidden" name="state" value="${escapeHtml(account.id)}">
<label>Nom ${escapeHtml(name)}<input name="username" value="${escapeHtml(suggested)}" maxlength="32"></label>
<div class="row"><button class="primary" name="decision" value="allow" type="submit">Autoriser</button>
<button class="secondary" name="decision" value="deny" type="submit">Annuler</button></div>
</form>`,
        ),
      );
    });

    app.post(`/auth/${service}/callback`, async (req, reply) => {
      const account = state.accounts.get(formField(req.body, "state"));
      if (!account)
        return html(
          reply,
          deepLinkPage("Lien invalide", "Compte introuvable.", back("error"), false),
          400,
        );
      if (formField(req.body, "decision") !== "allow") {
        return html(
          reply,
          deepLinkPage(
            "Liaison annulée",
            `Votre compte ${name} n'a pas été lié.`,
            back("cancelled"),
            false,
          ),
        );
      }
      if (service === "steam" && !account.discordId) return discordFirst(reply);
      const username = formField(req.body, "username").trim().slice(0, 32) || account.username;
      if (service === "discord") {
        account.discordId =
          String(randomInt(100000000, 999999999)) + String(randomInt(100000000, 999999999));
        account.discordUsername = username;
        // The picture would come from Discord's own image service, which a local run cannot reach.
        account.discordAvatar = null;
      } else {
        account.steamId = `7656119${String(randomInt(1000000000, 9999999999))}`;
        account.steamUsername = username;
      }
      ctx.print(`[devapi] ${name} lié au compte ${account.email}`);
      return html(
        reply,
        deepLinkPage(
          `${name} lié`,
          `Votre compte ${name} « ${username} » est lié. Retour au launcher…`,
          back("linked"),
          true,
        ),
      );
    });
  }
}
