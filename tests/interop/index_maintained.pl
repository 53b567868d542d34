#!/usr/bin/perl
# Interchange check of indexes that INDEX ON builds and that APPEND BLANK,
# REPLACE and DELETE keep up to date, with the Perl xBase modules.
#
#   index_maintained.pl make DBF
#       writes a table (DBF: the name without ".dbf") NAME C(10), AGE N(5) with a few records.
#   index_maintained.pl check DBF NDX_NAME NDX_AGE
#       reads the table with XBase, sorts its records by NAME (bytes) and by
#       AGE (value), equal keys by record number, and compares both lists
#       with the walks of the two index files by XBase::Index.
use strict;
use warnings;
use XBase;
use XBase::Index;

my $mode = shift @ARGV // '';
if ($mode eq 'make') {
    my ($file) = @ARGV;
    my $t = XBase->create(name => $file, field_names => ['NAME', 'AGE'], field_types => ['C', 'N'],
                          field_lengths => [10, 5], field_decimals => [0, 0]) or die XBase->errstr;
    my @rows = (['MAYER', 40], ['ADLER', -3], ['ZEH', 17], ['ADLER', 8], ['KOCH', 40]);
    $t->set_record($_, @{ $rows[$_] }) for 0 .. $#rows;
    $t->close;
    exit 0;
}
die "usage: index_maintained.pl make DBF | check DBF NDX NDX\n" unless $mode eq 'check';
my ($dbf, $by_name, $by_age) = @ARGV;
my $t = XBase->new($dbf) or die XBase->errstr;
my @rows;
for my $i (0 .. $t->last_record) {
    my ($deleted, $name, $age) = $t->get_record($i, 'NAME', 'AGE');
    $name = '' unless defined $name;
    $name =~ s/ +$//;
    push @rows, [ $name, $age + 0, $i + 1 ];
}
$t->close;
my $failures = 0;

sub walk {
    my ($file) = @_;
    my $ix = XBase::Index->new($file) or die "$file: " . XBase::Index->errstr;
    $ix->prepare_select;
    my @got;
    while (my ($key, $rec) = $ix->fetch) { push @got, [ $key, $rec ]; }
    return @got;
}

sub compare {
    my ($name, $numeric, $got, $want) = @_;
    if (@$got != @$want) {
        print "not ok $name: ", scalar(@$got), " keys, expected ", scalar(@$want), "\n";
        ++$failures;
        return;
    }
    for my $i (0 .. $#$want) {
        my ($gk, $gr) = @{ $got->[$i] };
        my ($wk, $wr) = @{ $want->[$i] };
        $gk =~ s/[ \0]+$// unless $numeric;
        my $same = $numeric ? ($gk == $wk) : ($gk eq $wk);
        if (!$same || $gr != $wr) {
            print "not ok $name: entry $i is ($gk, $gr), expected ($wk, $wr)\n";
            ++$failures;
            return;
        }
    }
    print "ok $name: ", scalar(@$want), " keys\n";
}

my @names = map { [ $_->[0], $_->[2] ] } sort { $a->[0] cmp $b->[0] || $a->[2] <=> $b->[2] } @rows;
my @ages = map { [ $_->[1], $_->[2] ] } sort { $a->[1] <=> $b->[1] || $a->[2] <=> $b->[2] } @rows;
my @got_names = walk($by_name);
my @got_ages = walk($by_age);
compare('by name', 0, \@got_names, \@names);
compare('by age', 1, \@got_ages, \@ages);
exit($failures ? 1 : 0);
