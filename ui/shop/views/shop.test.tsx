import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { useState, type ReactElement } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useToastStore } from "@/core/toasts";
import type { ShopCatalog, ShopProduct } from "@/core/api/records";
import { formatMoney, formatNumber } from "@/core/i18n/format";
import { errorReply, renderScreen, toastsShown } from "@/core/testing/render";
import { API, server } from "@/core/testing/server";
import { shopKeys } from "../api/keys";
import { FRESH_DIALOG, ProductDialog, type DialogState } from "./ProductDialog";
import { ShopPage } from "./ShopPage";

const pack = {
  id: "pack500",
  type: "CREDIT_PACK",
  name: "Pack 500",
  creditAmount: 500,
  priceCents: 499,
  currency: "eur",
} as ShopProduct;
const catalog: ShopCatalog = { creditPacks: [pack], giftCards: [], fastPasses: [] };

const withProviders = (node: ReactElement, path = "/boutique") =>
  renderScreen({ path, element: node });

function GiftDialog() {
  const [state, setState] = useState<DialogState>({ ...FRESH_DIALOG, mode: "gift" });
  return (
    <ProductDialog
      product={pack}
      catalog={catalog}
      state={state}
      onChange={(next) => setState((s) => ({ ...s, ...next }))}
      onClose={() => {}}
      onAdded={() => {}}
    />
  );
}

describe("French formatting in the shop", () => {
  it("writes money and Quillets by fr-FR rules", () => {
    expect(formatMoney(499, "eur")).toBe("4,99\u00a0€");
    expect(formatMoney(123456, undefined)).toBe("1\u202f234,56\u00a0€");
    expect(formatNumber(1500)).toBe("1\u202f500");
  });
});

describe("recipient search", () => {
  it("searches from the second letter, drops the recipient on every change and keeps a leading space", async () => {
    const user = userEvent.setup();
    const searched: string[] = [];
    let releaseAbc!: () => void;
    const abcHeld = new Promise<void>((resolve) => (releaseAbc = resolve));
    server.use(
      http.get(`${API}/shop/players/search`, async ({ request }) => {
        const q = new URL(request.url).searchParams.get("q") ?? "";
        searched.push(q);
        if (q === "abc") await abcHeld;
        return HttpResponse.json([{ id: `id-${q}`, username: `found${q}` }]);
      }),
    );
    withProviders(<GiftDialog />);
    const field = screen.getByPlaceholderText("SteamID ou pseudo du joueur");
    const add = () => screen.getByRole("button", { name: "Ajouter au panier" });

    await user.type(field, "a   ");
    expect(searched).toEqual([]);
    expect(add()).toBeDisabled();

    await user.clear(field);
    await user.type(field, "ab");
    expect(await screen.findByText("Trouvé : foundab")).toBeInTheDocument();
    expect(add()).toBeEnabled();

    // While the new text's answer is out, the old recipient is gone.
    await user.type(field, "c");
    await waitFor(() => expect(searched).toContain("abc"));
    expect(screen.queryByText(/Trouvé/)).not.toBeInTheDocument();
    expect(add()).toBeDisabled();
    releaseAbc();
    expect(await screen.findByText("Trouvé : foundabc")).toBeInTheDocument();
    expect(searched).toEqual(["ab", "abc"]);

    await user.clear(field);
    await user.type(field, " xy");
    await waitFor(() => expect(searched).toContain(" xy"));
  });

  it("an expired answer is no recipient while the same text is searched again", async () => {
    const user = userEvent.setup();
    let answer = "old";
    let release: (() => void) | null = null;
    server.use(
      http.get(`${API}/shop/players/search`, async () => {
        if (answer === "new") await new Promise<void>((resolve) => (release = resolve));
        return HttpResponse.json([{ id: answer, username: answer }]);
      }),
    );
    const { queryClient } = withProviders(<GiftDialog />);
    const field = screen.getByPlaceholderText("SteamID ou pseudo du joueur");
    await user.type(field, "ab");
    expect(await screen.findByText("Trouvé : old")).toBeInTheDocument();
    await user.clear(field);
    // The cached answer for "ab" outlives its fresh time.
    await queryClient.invalidateQueries({
      queryKey: shopKeys.playerSearch("ab"),
      refetchType: "none",
    });
    answer = "new";
    await user.type(field, "ab");
    await waitFor(() => expect(release).not.toBeNull());
    expect(screen.queryByText(/Trouvé/)).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Ajouter au panier" })).toBeDisabled();
    release!();
    expect(await screen.findByText("Trouvé : new")).toBeInTheDocument();
  });

  it("no result leaves no recipient and asks for an exact name", async () => {
    const user = userEvent.setup();
    server.use(http.get(`${API}/shop/players/search`, () => HttpResponse.json([])));
    withProviders(<GiftDialog />);
    await user.type(screen.getByPlaceholderText("SteamID ou pseudo du joueur"), "zz");
    expect(await screen.findByText("Pseudo exact ou SteamID exact requis.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Ajouter au panier" })).toBeDisabled();
  });
});

describe("shop page", () => {
  const overview = {
    creditBalance: 100,
    cart: {
      items: [
        { id: "l1", quantity: 3, product: pack },
        { id: "l2", quantity: 1, product: { ...pack, id: "pack1000", creditAmount: 1000 } },
      ],
      totalCents: 1996,
      currency: "eur",
    },
    orders: [],
    giftCards: [],
  };

  it("shows the server's cart: line count on the button, quantities, Quillet totals; minus on one deletes", async () => {
    const user = userEvent.setup();
    const deleted: string[] = [];
    server.use(
      http.get(`${API}/shop/catalog`, () => HttpResponse.json(catalog)),
      http.get(`${API}/shop/me`, () => HttpResponse.json(overview)),
      http.delete(
        `${API}/shop/cart/items/:id`,
        ({ params }) => (deleted.push(String(params.id)), HttpResponse.json({})),
      ),
    );
    withProviders(<ShopPage />);
    const cartButton = await screen.findByRole("button", { name: /Panier/ });
    await waitFor(() => expect(cartButton).toHaveTextContent("2"));
    await user.click(cartButton);
    const panel = screen.getByRole("region", { name: "Panier" });
    // The head counts units (3 + 1); each line shows its quantity and its Quillets.
    expect(within(panel).getByText("4")).toBeInTheDocument();
    const lines = within(panel).getAllByRole("listitem");
    expect(lines[0]!.textContent).toMatch(/^1\u202f500.*4,99\u00a0€.*3$/);
    expect(lines[1]!.textContent).toMatch(/^1\u202f000.*4,99\u00a0€.*1$/);
    expect(panel.textContent).toContain("19,96\u00a0€");
    const minus = screen.getAllByRole("button", { name: "Quantité −" });
    await user.click(minus[1]);
    await waitFor(() => expect(deleted).toEqual(["l2"]));

    // Escape closes it like every other panel, and the keyboard goes back to the cart button.
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("region", { name: "Panier" })).toBeNull();
    expect(cartButton).toHaveFocus();
    expect(cartButton).toHaveAttribute("aria-expanded", "false");
  });

  it("adding closes the dialog and opens the cart at once, before the overview is read again", async () => {
    const user = userEvent.setup();
    let overviewReads = 0;
    server.use(
      http.get(`${API}/shop/catalog`, () => HttpResponse.json(catalog)),
      // The re-read after the add never answers: nothing may wait for it.
      http.get(`${API}/shop/me`, () =>
        ++overviewReads === 1 ? HttpResponse.json(overview) : new Promise<never>(() => {}),
      ),
      http.post(`${API}/shop/cart/items`, () => HttpResponse.json({})),
    );
    withProviders(<ShopPage />);
    await user.click(await screen.findByRole("button", { name: "Pack 500" }));
    await user.click(screen.getByRole("button", { name: "Ajouter au panier" }));
    expect(await screen.findByRole("region", { name: "Panier" })).toBeInTheDocument();
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(overviewReads).toBe(2);
  });

  it("a dialog closed while its add is out never opens the cart", async () => {
    const user = userEvent.setup();
    let releaseAdd!: () => void;
    const held = new Promise<void>((resolve) => (releaseAdd = resolve));
    let added = 0;
    server.use(
      http.get(`${API}/shop/catalog`, () => HttpResponse.json(catalog)),
      http.get(`${API}/shop/me`, () => HttpResponse.json(overview)),
      http.post(`${API}/shop/cart/items`, async () => {
        await held;
        added += 1;
        return HttpResponse.json({});
      }),
    );
    const { queryClient } = withProviders(<ShopPage />);
    await user.click(await screen.findByRole("button", { name: "Pack 500" }));
    await user.click(screen.getByRole("button", { name: "Ajouter au panier" }));
    await user.click(screen.getByRole("button", { name: "Fermer" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    releaseAdd();
    await waitFor(() => expect(added).toBe(1));
    await waitFor(() => expect(queryClient.isMutating()).toBe(0));
    expect(screen.queryByRole("region", { name: "Panier" })).not.toBeInTheDocument();
  });

  it("a payment return shows the success dialog, and dismissing it leaves /boutique without its query", async () => {
    const user = userEvent.setup();
    server.use(
      http.get(`${API}/shop/catalog`, () => HttpResponse.json(catalog)),
      http.get(`${API}/shop/me`, () => HttpResponse.json(overview)),
    );
    const { router } = withProviders(<ShopPage />, "/boutique?checkout=success&session_id=cs_1");
    expect(await screen.findByText("Paiement réussi")).toBeInTheDocument();
    // The outcome is read out with the dialog's name when it takes the focus.
    const outcome = screen.getByRole("dialog", { name: "Paiement réussi" });
    expect(outcome).toHaveAccessibleDescription(/^Votre commande est en cours de traitement\./);
    await waitFor(() => expect(outcome).toContainElement(document.activeElement as HTMLElement));
    await user.click(screen.getByRole("button", { name: "Retour à la boutique" }));
    await waitFor(() => expect(screen.queryByText("Paiement réussi")).not.toBeInTheDocument());
    expect(router.state.location.pathname + router.state.location.search).toBe("/boutique");
  });
});

describe("every cart press is safe to repeat", () => {
  beforeEach(() => useToastStore.setState({ toasts: [] }));

  /**
   * A cart on a stand-in server that holds each write until the test lets it answer, and answers
   * as the web API does: a line that is gone is "Article du panier introuvable.".
   */
  function heldCart(lines: { id: string; quantity: number }[]) {
    const cart = new Map(lines.map((line) => [line.id, line.quantity]));
    const writes: string[] = [];
    const held: (() => void)[] = [];
    let holding = true;
    const answer = async (write: string, apply: () => Response) => {
      writes.push(write);
      if (holding) await new Promise<void>((resolve) => held.push(resolve));
      return apply();
    };
    const gone = () => errorReply(404, "Article du panier introuvable.");
    server.use(
      http.get(`${API}/shop/catalog`, () => HttpResponse.json(catalog)),
      http.get(`${API}/shop/me`, () =>
        HttpResponse.json({
          creditBalance: 0,
          cart: {
            items: [...cart].map(([id, quantity]) => ({ id, quantity, product: pack })),
            totalCents: 0,
            currency: "eur",
          },
          orders: [],
          giftCards: [],
        }),
      ),
      http.patch(`${API}/shop/cart/items/:id`, async ({ params, request }) => {
        const { quantity } = (await request.json()) as { quantity: number };
        const id = String(params.id);
        return answer(`${id}=${quantity}`, () =>
          cart.has(id) ? (cart.set(id, quantity), HttpResponse.json({})) : gone(),
        );
      }),
      http.delete(`${API}/shop/cart/items/:id`, ({ params }) => {
        const id = String(params.id);
        return answer(`${id} removed`, () => (cart.delete(id) ? HttpResponse.json({}) : gone()));
      }),
      http.delete(`${API}/shop/cart`, () =>
        answer("cleared", () => (cart.clear(), HttpResponse.json({}))),
      ),
    );
    return {
      writes,
      cart,
      /** Lets every held write answer, now and from here on. */
      release() {
        holding = false;
        held.splice(0).forEach((resolve) => resolve());
      },
    };
  }

  async function openCart() {
    const user = userEvent.setup();
    withProviders(<ShopPage />);
    const cartButton = await screen.findByRole("button", { name: /Panier/ });
    await waitFor(() => expect(cartButton).not.toHaveTextContent(/Panier\s*0$/));
    await user.click(cartButton);
    return { user, panel: screen.getByRole("region", { name: "Panier" }) };
  }

  it("three quick presses on plus end at three more, one write at a time per line", async () => {
    const stand = heldCart([{ id: "l1", quantity: 3 }]);
    const { user, panel } = await openCart();
    await waitFor(() => expect(within(panel).getByRole("listitem")).toHaveTextContent(/3$/));
    const plus = within(panel).getByRole("button", { name: "Quantité +" });
    await user.click(plus);
    await user.click(plus);
    await user.click(plus);
    // The presses count from what the player asked for, not from the last overview.
    expect(within(panel).getByRole("listitem")).toHaveTextContent(/6$/);
    expect(stand.writes).toEqual(["l1=4"]);
    stand.release();
    await waitFor(() => expect(stand.cart.get("l1")).toBe(6));
    await waitFor(() => expect(within(panel).getByRole("listitem")).toHaveTextContent(/6$/));
    expect(stand.writes.at(-1)).toBe("l1=6");
    expect(toastsShown()).toEqual([]);
  });

  it("a second minus or a bin press on a line being removed sends nothing and raises no error", async () => {
    const stand = heldCart([
      { id: "l1", quantity: 1 },
      { id: "l2", quantity: 2 },
    ]);
    const { user, panel } = await openCart();
    await waitFor(() => expect(within(panel).getAllByRole("listitem")).toHaveLength(2));
    const [first] = within(panel).getAllByRole("listitem");
    await user.click(within(first!).getByRole("button", { name: "Quantité −" }));
    await user.click(within(first!).getByRole("button", { name: "Quantité −" }));
    await user.click(within(first!).getByRole("button", { name: "Retirer" }));
    stand.release();
    await waitFor(() => expect(within(panel).getAllByRole("listitem")).toHaveLength(1));
    expect(stand.writes).toEqual(["l1 removed"]);
    expect(toastsShown()).toEqual([]);
  });

  it('a checkout left with "Retour boutique" opens nothing, and Payer waits for its answer', async () => {
    heldCart([{ id: "l1", quantity: 1 }]).release();
    let orders = 0;
    let answer!: () => void;
    server.use(
      http.post(`${API}/shop/checkout/session`, async () => {
        orders += 1;
        if (orders === 1) await new Promise<void>((resolve) => (answer = resolve));
        return HttpResponse.json({ url: `https://pay.test/o${orders}`, orderId: `o${orders}` });
      }),
    );
    const { user, panel } = await openCart();
    // A press in the dialog counts as outside the panel: it may have closed.
    const reopened = async () => {
      const open = screen.queryByRole("region", { name: "Panier" });
      if (open) return open;
      await user.click(screen.getByRole("button", { name: /^Panier/ }));
      return screen.getByRole("region", { name: "Panier" });
    };
    await user.dblClick(within(panel).getByRole("button", { name: "Payer" }));
    await screen.findByText("Ouverture de la page de paiement...");
    await user.click(screen.getByRole("button", { name: "Retour boutique" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    // The first order is still being made: a second press would make a second one.
    expect(within(await reopened()).getByRole("button", { name: /Ouverture/ })).toBeDisabled();
    answer();
    await waitFor(async () =>
      expect(within(await reopened()).getByRole("button", { name: "Payer" })).toBeEnabled(),
    );
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual([]);
    expect(orders).toBe(1);

    await user.click(within(await reopened()).getByRole("button", { name: "Payer" }));
    await screen.findByText("En attente de confirmation.");
    expect(window.__tarnwickStandIn!.openedUrls()).toEqual(["https://pay.test/o2"]);
    expect(orders).toBe(2);
  });

  it('"Vider le panier" asks first; only the confirmation empties the server\'s cart', async () => {
    const stand = heldCart([{ id: "l1", quantity: 2 }]);
    stand.release();
    const { user, panel } = await openCart();
    await user.click(within(panel).getByRole("button", { name: "Vider le panier" }));
    expect(stand.writes).toEqual([]);
    expect(within(panel).getByText("Retirer tous les articles du panier ?")).toBeInTheDocument();
    await user.click(within(panel).getByRole("button", { name: "Annuler" }));
    expect(stand.writes).toEqual([]);
    expect(within(panel).getAllByRole("listitem")).toHaveLength(1);

    await user.click(within(panel).getByRole("button", { name: "Vider le panier" }));
    await user.click(within(panel).getByRole("button", { name: "Confirmer" }));
    await within(panel).findByText("Panier vide");
    expect(stand.writes).toEqual(["cleared"]);
  });

  it("a refused change says why, and the line shows the server's quantity again", async () => {
    const stand = heldCart([{ id: "l1", quantity: 3 }]);
    stand.release();
    server.use(
      http.patch(`${API}/shop/cart/items/:id`, () =>
        errorReply(409, "Quantité maximale atteinte."),
      ),
    );
    const { user, panel } = await openCart();
    await waitFor(() => expect(within(panel).getByRole("listitem")).toHaveTextContent(/3$/));
    await user.click(within(panel).getByRole("button", { name: "Quantité +" }));
    await waitFor(() =>
      expect(toastsShown()).toEqual([
        { type: "error", title: "Erreur", message: "Quantité maximale atteinte." },
      ]),
    );
    expect(within(panel).getByRole("listitem")).toHaveTextContent(/3$/);
  });
});
