// Linked with one platform layer, whole, and the layers below it: the link fails when
// the layer calls into one above it.
int main() { return 0; }
