import type { ComponentType, ReactNode } from "react";
import type { ShopProduct } from "@/core/api/records";
import { ReadState, type ReadResult } from "@/core/widgets";
import type { CardProps } from "./ProductCards";
import styles from "./shop.module.css";

interface ProductShelfProps {
  /** The catalogue's read: its loading and failure show in place of the shelf. */
  read: ReadResult<unknown>;
  products: ShopProduct[];
  /** The kind of card and the grid it is laid in. */
  Card: ComponentType<CardProps>;
  gridClassName: string;
  /** What the shelf shows when the catalogue has none of its products. */
  emptyIcon: ReactNode;
  emptyText: string;
  onOpen: CardProps["onOpen"];
}

/** One tab of the catalogue: its products as cards, in the order the server gave them. */
export function ProductShelf({
  read,
  products,
  Card,
  gridClassName,
  emptyIcon,
  emptyText,
  onOpen,
}: ProductShelfProps) {
  return (
    <ReadState
      read={read}
      isEmpty={() => products.length === 0}
      empty={
        <div className={styles.empty}>
          {emptyIcon}
          <p>{emptyText}</p>
        </div>
      }
    >
      {() => (
        <div className={gridClassName}>
          {products.map((product, position) => (
            <Card key={product.id} product={product} position={position} onOpen={onOpen} />
          ))}
        </div>
      )}
    </ReadState>
  );
}
