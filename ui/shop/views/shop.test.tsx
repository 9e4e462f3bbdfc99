import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { useState, type ReactElement } from "react";
import { describe, expect, it } from "vitest";
import type { ShopCatalog, ShopProduct } from "@/core/api/records";
import { formatMoney, formatNumber } from "@/core/i18n/format";
import { renderScreen } from "@/core/testing/render";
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
    await user.click(screen.getByRole("button", { name: "Retour à la boutique" }));
    await waitFor(() => expect(screen.queryByText("Paiement réussi")).not.toBeInTheDocument());
    expect(router.state.location.pathname + router.state.location.search).toBe("/boutique");
  });
});
