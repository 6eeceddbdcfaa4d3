#include "model/symbol.h"

// Each class of the table gets its case here as it is built; until then, and for every id
// that names no class, the record is read as a plain symbol.
std::unique_ptr<CQVXSymbol> CreateSymbolByType(std::uint8_t type) {
  switch (static_cast<SymbolType>(type)) {
    default:
      break;
  }
  struct PlainSymbol : CQVXSymbol {
    explicit PlainSymbol(std::uint8_t t) : CQVXSymbol(t) {}
  };
  return std::make_unique<PlainSymbol>(type);
}
