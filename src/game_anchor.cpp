// Keeps the game library non-empty while its folders fill up.
namespace sluice {
int GameLibraryAnchor() { return 0; }
}
