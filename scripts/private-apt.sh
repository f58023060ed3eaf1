# Sourced by the fetch scripts: apt with a source list and lists of its own
# in the folder "$work", so that neither the machine's sources (which need
# no deb-src lines) nor its maybe stale lists matter.
#   private_apt_update TYPE   (TYPE: deb or deb-src), then apt-get "${apt_private[@]}" ...
private_apt_update() {
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  echo "$1 http://deb.debian.org/debian bookworm main" > "$work/sources.list"
  apt_private=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
               -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -o APT::Sandbox::User=root)
  apt-get -q "${apt_private[@]}" update >/dev/null
}
