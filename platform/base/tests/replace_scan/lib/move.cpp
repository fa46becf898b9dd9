// A renamed identifier and a comment on rename() are no replacement.
int renamer(int rename_count);
int renamed(int x)
{
    return renamer(x);
}
// std::rename() is not called here.
