import type { Page } from "playwright-core";

export interface Account {
  email: string;
  password: string;
}

/** Fills the sign-in screen and presses "Connexion"; what the launcher answers is the caller's to await. */
export async function submitSignIn(
  page: Page,
  account: Account,
  { remember = false }: { remember?: boolean } = {},
): Promise<void> {
  await page.getByLabel("Adresse email").fill(account.email);
  await page.getByLabel("Mot de passe", { exact: true }).fill(account.password);
  if (remember) await page.getByLabel("Se souvenir").check();
  await page.getByRole("button", { name: "Connexion" }).click();
}
