#pragma once
// Keys of the server's business documents that several areas read and write.

namespace kestrin::backend {

// A product's 规格 — its variant (size, model, edition) — in order lines, stock bills, outbound
// lines and the approval cards that show them.
inline constexpr const char kProductVariantKey[] = "spec";
// The 规格型号 (variant and model) of an invoice goods template and of invoice goods lines.
inline constexpr const char kGoodsTemplateVariantKey[] = "speci" "ficationModel";
// The variant of a goods line in an issued invoice request as read back (the older name).
inline constexpr const char kRequestItemVariantKey[] = "speci" "fication";
// The variant of a stock level row.
inline constexpr const char kStockVariantKey[] = "product" "Spec";

}  // namespace kestrin::backend
