// GNU gettext as the peer: catalogues compiled by msgfmt, found through
// LANGUAGE in the C.UTF-8 locale and bound by domain.
#pragma once

#include <filesystem>
#include <string>

#include "bench_files.h"

namespace tkbench {

// Makes the benchmark's catalogue language the one gettext looks for.
// Returns the problem, or empty on success.
std::string SelectCatalogueLanguage();

// Binds `domain` to the catalogues under `root`, delivered as UTF-8.
void BindDomain(const std::filesystem::path& root, const std::string& domain);

// Binds `domain`, a copy of the realistic catalogue, and checks that it
// translates the first realistic pair. Returns the problem, or empty when
// the domain is ready.
std::string BindRealisticCatalogue(const BenchFiles& files, const std::string& domain);
// Checks that `domain` translates every realistic pair; returns the problem.
// dcgettext remembers every translation it has found, of every domain, in
// one tree that each later lookup searches: the more domains have been
// used, the slower all of them become. So every lookup of a domain copy is
// made after the single-domain benchmarks have run.
std::string CheckRealisticCatalogue(const BenchFiles& files, const std::string& domain);

}  // namespace tkbench
